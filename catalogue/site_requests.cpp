/*
 * Site requests: each fetch carries one Referer line and a deadline, pages are converted to code
 * page 936, and page patterns share one set of matching options.
 */
#include "catalogue/site_requests.h"

#include "catalogue/site_values.h"
#include "web/text_codecs.h"
#include "web/web_request.h"

std::string FetchBytes(const std::string& address, const std::string& referer,
                       std::chrono::milliseconds deadline, web::RequestFailure* failure) {
    // The header string must outlive the request, whose options hold only its address.
    std::string headers = "Referer: " + referer;
    return web::WebRequest(address,
                           {.extraHeaders = &headers, .deadline = deadline, .failure = failure});
}

std::string FetchPage(const std::string& address, const std::string& referer,
                      web::RequestFailure* failure) {
    std::string body = FetchBytes(address, referer, web::kPageDeadline, failure);
    // Copied only when there is a zero byte to replace.
    if (body.find('\0') != std::string::npos) body = WithoutZeroBytes(body);
    return web::Utf8ToAnsi(body);
}

web::ExecuteOptions PagePatternOptions() {
    web::ExecuteOptions options;
    options.multiline = true;
    options.quotePlaceholder = true;
    return options;
}
