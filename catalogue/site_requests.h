#pragma once

// How the catalogue client asks the site for something: a GET with one "Referer:"
// line, and page patterns matched over the page's code page 936 text.

#include <chrono>
#include <string>

#include "web/regex_matcher.h"
#include "web/web_request.h"

// The body exactly as received; empty when the request fails or runs past `deadline`
// (a page's by default; a cover may take longer). `failure`, when given, says why.
std::string FetchBytes(const std::string& address, const std::string& referer,
                       std::chrono::milliseconds deadline = web::kPageDeadline,
                       web::RequestFailure* failure = nullptr);

// The body as a page: the site's UTF-8 turned into code page 936 text, a zero byte
// taken as a character the code page cannot hold rather than the page's end.
std::string FetchPage(const std::string& address, const std::string& referer,
                      web::RequestFailure* failure = nullptr);

// Patterns are stored with "#引号" for each double quote, matched across lines with
// letter case ignored, every match kept.
web::ExecuteOptions PagePatternOptions();
