/*
 * Replaces a file's contents so that readers see either the old text or the whole new text.
 * write_file_atomic writes a unique temporary file beside the target, flushes it, renames it over
 * the target and then flushes the directory. On a failure it removes the temporary file and, when
 * given an error string, stores the failing step with the strerror text.
 */
#include "common/atomic_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace tv {

namespace {

// Always returns false, so callers can return its result. It reads errno, so it must run before
// anything else changes errno.
bool fail(std::string* error, const std::string& what) {
  if (error) *error = what + ": " + std::strerror(errno);
  return false;
}

std::string parent_dir(const std::string& path) {
  // "a/b" gives "a", "/x" gives "/", and "x" gives ".".
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

}  // namespace

bool write_file_atomic(const std::string& path, std::string_view text, std::string* error) {
  // A unique name beside the target: the rename then stays within one file
  // system, and two writers never share a temporary file.
  std::string tmpl = path + ".tmp-XXXXXX";
  // mkostemp rewrites the XXXXXX in place, so it needs a writable, NUL-terminated buffer.
  std::vector<char> name(tmpl.begin(), tmpl.end());
  name.push_back('\0');
  // O_CLOEXEC keeps the descriptor from passing to child processes.
  const int fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) return fail(error, path + ": cannot create a temporary file");
  const std::string tmp(name.data());
  auto abandon = [&](const std::string& what) {
    // errno is saved around close and unlink so the message reports the failing step's error.
    const int saved = errno;
    ::close(fd);
    ::unlink(tmp.c_str());
    errno = saved;
    return fail(error, what);
  };
  // mkostemp creates the file as 0600; fchmod, unaffected by the umask, gives the replaced file
  // mode 0644.
  if (::fchmod(fd, 0644) != 0) return abandon(path + ": cannot set permissions");
  const char* p = text.data();
  std::size_t left = text.size();
  while (left > 0) {
    // Short writes continue from where they stopped, EINTR retries, and a zero-byte write counts
    // as failure, which avoids an endless loop.
    const ssize_t n = ::write(fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return abandon(path + ": cannot write");
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  // The data is flushed before the rename, so after a crash the target never names a file whose
  // contents were not yet written.
  if (::fsync(fd) != 0) return abandon(path + ": cannot flush");
  if (::close(fd) != 0) {
    const int saved = errno;
    ::unlink(tmp.c_str());
    errno = saved;
    return fail(error, path + ": cannot close");
  }
  // rename replaces the target in one step, because both names lie in the same directory.
  if (std::rename(tmp.c_str(), path.c_str()) != 0) {
    const int saved = errno;
    ::unlink(tmp.c_str());
    errno = saved;
    return fail(error, path + ": cannot replace");
  }
  // The rename is durable only once the directory itself is on disk.
  const int dfd = ::open(parent_dir(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // A failed directory flush is ignored: the rename has already happened, so the call still
  // succeeds.
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return true;
}

}  // namespace tv
