/*
 * Serves two fixed HTML pages, the front page and the account registration form. Each is assembled
 * once from a raw-string body and the shared `kStyle` stylesheet, kept in a function-local static,
 * and returned by reference. The front page links to `/register`. The registration page's script
 * posts the form as JSON to `/api/v1/auth/register` and writes the outcome into its `#error` or
 * `#ok` div.
 */
#include "server/web_pages.hpp"

namespace tv::server {

namespace {

// The stylesheet is spliced into the `<style>` block of both pages. The `#error` and `#ok` rules
// style the two message divs the registration script writes into; their minimum height keeps the
// form from shifting when text appears.
const char* const kStyle = R"css(
body { background: #16161c; color: #ddd; font-family: "DejaVu Sans Mono", monospace;
       max-width: 36em; margin: 3em auto; padding: 0 1em; }
h1 { color: #ffd700; font-size: 1.6em; }
a { color: #7ab8ff; }
label { display: block; margin-top: 0.8em; color: #aaa; }
input { width: 100%; box-sizing: border-box; padding: 0.5em; background: #222230;
        color: #eee; border: 1px solid #555; font: inherit; }
button { margin-top: 1.2em; padding: 0.6em 1.6em; background: #333348; color: #fff;
         border: 1px solid #888; font: inherit; cursor: pointer; }
#error { color: #ff6060; min-height: 1.4em; margin-top: 1em; }
#ok { color: #70d070; min-height: 1.4em; margin-top: 1em; }
)css";

}  // namespace

const std::string& home_page() {
  // The first call builds the static, and later calls return the same object, so the reference
  // stays valid for the whole program. The leading `std::string(...)` is needed because two
  // character pointers cannot be joined with `+`.
  static const std::string page = std::string(R"html(<!DOCTYPE html>
<html lang="es"><head><meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>Tolvane: La Llama Errante</title><style>)html") +
                                  kStyle + R"html(</style></head>
<body>
<h1>Tolvane: La Llama Errante</h1>
<p>Un pequeño mundo en línea: caminá, cazá, comerciá con Aldric y sobreviví a la noche
junto a otros jugadores.</p>
<p>Para jugar, creá una cuenta y después ingresá desde el juego con tu usuario y contraseña.</p>
<p><a id="register-link" href="/register">Crear una cuenta</a></p>
</body></html>
)html";
  return page;
}

const std::string& register_page() {
  // The form's length limits are enforced only by the browser. The script trims the email and
  // lower-cases the user name, matching the lower-case names in `Account`. It stops the normal
  // form submit and refuses mismatched passwords before any request is made. On a failed reply it
  // shows the server's `detail` string, or "Error" plus the status when the body is not JSON or
  // lacks one. A network failure shows a no-connection line.
  static const std::string page = std::string(R"html(<!DOCTYPE html>
<html lang="es"><head><meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>Tolvane: crear cuenta</title><style>)html") +
                                  kStyle + R"html(</style></head>
<body>
<h1>Crear cuenta</h1>
<form id="register">
  <label for="email">Email</label>
  <input id="email" name="email" type="email" autocomplete="email" required>
  <label for="username">Usuario</label>
  <input id="username" name="username" autocomplete="username" minlength="3" maxlength="30" required>
  <label for="password">Contraseña</label>
  <input id="password" name="password" type="password" autocomplete="new-password" minlength="8" maxlength="128" required>
  <label for="repeat">Repetir contraseña</label>
  <input id="repeat" name="repeat" type="password" autocomplete="new-password" required>
  <button id="submit" type="submit">REGISTRARSE</button>
</form>
<div id="error"></div>
<div id="ok"></div>
<p><a href="/">Volver</a></p>
<script>
document.getElementById("register").addEventListener("submit", async function (ev) {
  ev.preventDefault();
  const error = document.getElementById("error"), ok = document.getElementById("ok");
  error.textContent = ""; ok.textContent = "";
  const email = document.getElementById("email").value.trim();
  const username = document.getElementById("username").value.trim().toLowerCase();
  const password = document.getElementById("password").value;
  if (password !== document.getElementById("repeat").value) {
    error.textContent = "Las contraseñas no coinciden."; return;
  }
  try {
    const res = await fetch("/api/v1/auth/register", {
      method: "POST", headers: {"Content-Type": "application/json"},
      body: JSON.stringify({email: email, username: username, password: password})});
    const data = await res.json().catch(function () { return {}; });
    if (res.ok) {
      ok.textContent = "Cuenta creada! Ya podés ingresar desde el juego como " + username + ".";
      document.getElementById("register").reset();
    } else {
      error.textContent = typeof data.detail === "string" ? data.detail : "Error " + res.status;
    }
  } catch (e) {
    error.textContent = "Sin conexión con el servidor.";
  }
});
</script>
</body></html>
)html";
  return page;
}

}  // namespace tv::server
