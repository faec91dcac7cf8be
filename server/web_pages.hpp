#pragma once
// The two web pages the client opens: the site's front page and the
// registration form, plain HTML with a little script.

#include <string>

namespace tv::server {

const std::string& home_page();
const std::string& register_page();

}  // namespace tv::server
