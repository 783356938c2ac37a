#include "catalogue/site_requests.h"

#include "catalogue/site_values.h"
#include "web/text_codecs.h"
#include "web/web_request.h"

std::string FetchBytes(const std::string& address, const std::string& referer,
                       std::chrono::milliseconds deadline, web::RequestFailure* failure) {
    std::string headers = "Referer: " + referer;
    return web::WebRequest(address,
                           {.extraHeaders = &headers, .deadline = deadline, .failure = failure});
}

std::string FetchPage(const std::string& address, const std::string& referer,
                      web::RequestFailure* failure) {
    return web::Utf8ToAnsi(
        WithoutZeroBytes(FetchBytes(address, referer, web::kPageDeadline, failure)));
}

web::ExecuteOptions PagePatternOptions() {
    web::ExecuteOptions options;
    options.multiline = true;
    options.quotePlaceholder = true;
    return options;
}
