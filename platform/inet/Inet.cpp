#include "platform/inet/Inet.h"

#include <curl/curl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <boost/algorithm/string.hpp>
#include <cctype>
#include <cstring>
#include <mutex>

namespace platform::inet {

namespace {

// The reply body held in memory before the transfer is paused for the reader to catch up.
constexpr std::size_t kMaxBuffered = 256 * 1024;

std::mutex settingsMutex;
AuthenticationPrompt authenticationPrompt;
std::filesystem::path caBundle;

void InitCurl() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

ErrorKind KindOf(CURLcode code) {
    switch (code) {
        case CURLE_OPERATION_TIMEDOUT:
            return ErrorKind::TimedOut;
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
            return ErrorKind::NameNotResolved;
        case CURLE_COULDNT_CONNECT:
            return ErrorKind::CannotConnect;
        default:
            return ErrorKind::Other;
    }
}

std::string CurlPart(CURLU* url, CURLUPart part, unsigned flags = 0) {
    char* value = nullptr;
    if (curl_url_get(url, part, &value, flags) != CURLUE_OK || !value) return {};
    std::string text(value);
    curl_free(value);
    return text;
}

}  // namespace

std::optional<UrlParts> ParseUrl(const std::string& url) {
    InitCurl();
    std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> handle(curl_url(), curl_url_cleanup);
    if (!handle || curl_url_set(handle.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) {
        return std::nullopt;
    }
    UrlParts parts;
    parts.scheme = CurlPart(handle.get(), CURLUPART_SCHEME);
    if (parts.scheme != "http" && parts.scheme != "https") return std::nullopt;
    parts.host = CurlPart(handle.get(), CURLUPART_HOST);
    for (char& c : parts.host) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (parts.host.empty()) return std::nullopt;
    std::string port = CurlPart(handle.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT);
    parts.port = std::atoi(port.c_str());
    parts.path = CurlPart(handle.get(), CURLUPART_PATH);
    if (parts.path.empty()) parts.path = "/";
    if (std::string query = CurlPart(handle.get(), CURLUPART_QUERY); !query.empty()) {
        parts.path += "?" + query;
    }
    return parts;
}

std::string WithoutCredentials(std::string_view url) {
    std::string text(url);
    std::size_t start = text.find("://");
    if (start == std::string::npos) return text;
    start += 3;
    std::size_t end = text.find_first_of("/?#", start);
    if (end == std::string::npos) end = text.size();
    std::size_t at = text.rfind('@', end - 1);
    if (at == std::string::npos || at < start) return text;
    return text.erase(start, at + 1 - start);
}

void SetAuthenticationPrompt(AuthenticationPrompt prompt) {
    std::lock_guard lock(settingsMutex);
    authenticationPrompt = std::move(prompt);
}

std::optional<Credentials> AskCredentials(const std::string& url, bool proxy) {
    AuthenticationPrompt prompt;
    {
        std::lock_guard lock(settingsMutex);
        prompt = authenticationPrompt;
    }
    if (!prompt) return std::nullopt;
    return prompt(WithoutCredentials(url), proxy);
}

void SetCaBundle(const std::filesystem::path& file) {
    std::lock_guard lock(settingsMutex);
    caBundle = file;
}

struct Session::Impl {
    CURLM* multi = nullptr;
    CURL* easy = nullptr;
    CURLSH* share = nullptr;
    std::function<void(Event)> onEvent;
    std::chrono::milliseconds stallTimeout{30000};
    Request* active = nullptr;
    bool openedSocket = false;
    char errorText[CURL_ERROR_SIZE] = {};

    void Emit(Event event) const {
        if (onEvent) onEvent(event);
    }

    static curl_socket_t OpenSocket(void* self, curlsocktype, curl_sockaddr* address) {
        auto* impl = static_cast<Impl*>(self);
        impl->Emit(Event::ResolvingName);
        impl->Emit(Event::NameResolved);
        impl->Emit(Event::Connecting);
        impl->openedSocket = true;
        return socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
    }

    static int CloseSocket(void* self, curl_socket_t socket) {
        auto* impl = static_cast<Impl*>(self);
        impl->Emit(Event::ClosingConnection);
        int result = close(socket);
        impl->Emit(Event::ConnectionClosed);
        return result;
    }

    static int BeforeRequest(void* self, char*, char*, int, int) {
        auto* impl = static_cast<Impl*>(self);
        if (impl->openedSocket) impl->Emit(Event::Connected);
        impl->openedSocket = false;
        impl->Emit(Event::SendingRequest);
        return CURL_PREREQFUNC_OK;
    }
};

Session::Session(const std::string& userAgent) : impl_(std::make_unique<Impl>()) {
    InitCurl();
    impl_->multi = curl_multi_init();
    impl_->easy = curl_easy_init();
    impl_->share = curl_share_init();
    if (!impl_->multi || !impl_->easy || !impl_->share) throw std::bad_alloc();
    curl_share_setopt(impl_->share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
    curl_share_setopt(impl_->share, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
    CURL* easy = impl_->easy;
    curl_easy_setopt(easy, CURLOPT_SHARE, impl_->share);
    curl_easy_setopt(easy, CURLOPT_USERAGENT, userAgent.c_str());
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(easy, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_ANY));
    curl_easy_setopt(easy, CURLOPT_PROXYAUTH, static_cast<long>(CURLAUTH_ANY));
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, impl_->errorText);
    curl_easy_setopt(easy, CURLOPT_OPENSOCKETFUNCTION, &Impl::OpenSocket);
    curl_easy_setopt(easy, CURLOPT_OPENSOCKETDATA, impl_.get());
    curl_easy_setopt(easy, CURLOPT_CLOSESOCKETFUNCTION, &Impl::CloseSocket);
    curl_easy_setopt(easy, CURLOPT_CLOSESOCKETDATA, impl_.get());
    curl_easy_setopt(easy, CURLOPT_PREREQFUNCTION, &Impl::BeforeRequest);
    curl_easy_setopt(easy, CURLOPT_PREREQDATA, impl_.get());
    SetStallTimeout(impl_->stallTimeout);
}

Session::~Session() {
    if (impl_->active) impl_->active->Close();
    impl_->onEvent = nullptr;
    curl_multi_cleanup(impl_->multi);
    curl_easy_cleanup(impl_->easy);
    curl_share_cleanup(impl_->share);
}

void Session::SetEventCallback(std::function<void(Event)> callback) {
    impl_->onEvent = std::move(callback);
}

void Session::SetStallTimeout(std::chrono::milliseconds timeout) {
    impl_->stallTimeout = timeout;
    curl_easy_setopt(impl_->easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(timeout.count()));
}

void Session::SetCredentials(const Credentials& credentials, bool proxy) {
    CURL* easy = impl_->easy;
    curl_easy_setopt(easy, proxy ? CURLOPT_PROXYUSERNAME : CURLOPT_USERNAME,
                     credentials.user.c_str());
    curl_easy_setopt(easy, proxy ? CURLOPT_PROXYPASSWORD : CURLOPT_PASSWORD,
                     credentials.password.c_str());
}

Request::Request(Session& session, Method method, std::string url, std::vector<std::string> headers)
    : session_(session), method_(method), url_(std::move(url)), headers_(std::move(headers)) {}

Request::~Request() {
    Close();
    curl_slist_free_all(static_cast<curl_slist*>(headerList_));
}

void Request::Send() {
    Session::Impl& impl = *session_.impl_;
    if (impl.active && impl.active != this) impl.active->Close();
    Close();
    CURL* easy = impl.easy;
    curl_slist* list = nullptr;
    for (const auto& line : headers_) list = curl_slist_append(list, line.c_str());
    curl_slist_free_all(static_cast<curl_slist*>(headerList_));
    headerList_ = list;
    curl_easy_setopt(easy, CURLOPT_URL, url_.c_str());
    if (method_ == Method::Head) {
        curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
    } else {
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    }
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, list);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Request::OnHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Request::OnBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
    {
        std::lock_guard lock(settingsMutex);
        curl_easy_setopt(easy, CURLOPT_CAINFO, caBundle.empty() ? nullptr : caBundle.c_str());
    }
    impl.errorText[0] = '\0';
    done_ = bodyStarted_ = paused_ = false;
    result_ = CURLE_OK;
    status_ = 0;
    rawHeaders_.clear();
    headerFields_.clear();
    body_.clear();
    bodyRead_ = 0;
    if (curl_multi_add_handle(impl.multi, easy) != CURLM_OK) {
        throw Error(ErrorKind::Other, CURLE_FAILED_INIT, "cannot start the request");
    }
    attached_ = true;
    impl.active = this;
    Pump([this] { return bodyStarted_; });
    if (!bodyStarted_) ThrowIfFailed();
    long code = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &code);
    status_ = static_cast<int>(code);
}

template <typename Done>
void Request::Pump(Done done) {
    Session::Impl& impl = *session_.impl_;
    auto quietSince = std::chrono::steady_clock::now();
    activity_ = false;
    while (!done() && !done_) {
        int running = 0;
        curl_multi_perform(impl.multi, &running);
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(impl.multi, &left)) {
            if (message->msg != CURLMSG_DONE || message->easy_handle != impl.easy) continue;
            done_ = true;
            result_ = message->data.result;
            impl.Emit(Event::RequestComplete);
        }
        if (done() || done_) return;
        auto now = std::chrono::steady_clock::now();
        if (activity_) {
            quietSince = now;
            activity_ = false;
        } else if (now - quietSince > impl.stallTimeout) {
            Close();
            throw Error(ErrorKind::TimedOut, CURLE_OPERATION_TIMEDOUT,
                        "no answer from the server within the time-out");
        }
        curl_multi_poll(impl.multi, nullptr, 0, 50, nullptr);
    }
}

void Request::ThrowIfFailed() const {
    if (result_ == CURLE_OK) return;
    const char* text = session_.impl_->errorText;
    auto code = static_cast<CURLcode>(result_);
    throw Error(KindOf(code), result_, *text ? text : curl_easy_strerror(code));
}

std::size_t Request::OnHeader(char* data, std::size_t size, std::size_t count, void* self) {
    auto* request = static_cast<Request*>(self);
    Session::Impl& impl = *request->session_.impl_;
    std::string_view line(data, size * count);
    request->activity_ = true;
    if (line.starts_with("HTTP/")) {
        if (request->rawHeaders_.empty()) {
            impl.Emit(Event::RequestSent);
            impl.Emit(Event::ReceivingResponse);
        }
        request->rawHeaders_.clear();
        request->headerFields_.clear();
    }
    request->rawHeaders_.append(line);
    if (boost::algorithm::trim_copy(line).empty()) {
        impl.Emit(Event::ResponseReceived);
        return line.size();
    }
    if (std::size_t colon = line.find(':'); colon != std::string_view::npos) {
        request->headerFields_.emplace_back(
            std::string(boost::algorithm::trim_copy(line.substr(0, colon))),
            std::string(boost::algorithm::trim_copy(line.substr(colon + 1))));
    }
    return line.size();
}

std::size_t Request::OnBody(char* data, std::size_t size, std::size_t count, void* self) {
    auto* request = static_cast<Request*>(self);
    request->activity_ = true;
    request->bodyStarted_ = true;
    if (request->body_.size() - request->bodyRead_ >= kMaxBuffered) {
        request->paused_ = true;
        return CURL_WRITEFUNC_PAUSE;
    }
    if (request->bodyRead_ > 0) {
        request->body_.erase(0, request->bodyRead_);
        request->bodyRead_ = 0;
    }
    request->body_.append(data, size * count);
    return size * count;
}

std::optional<std::string> Request::Header(std::string_view name) const {
    for (const auto& [key, value] : headerFields_) {
        if (boost::algorithm::iequals(key, name, std::locale::classic())) return value;
    }
    return std::nullopt;
}

std::size_t Request::Read(char* buffer, std::size_t count) {
    if (count == 0 || !attached_) return 0;
    if (bodyRead_ == body_.size() && !done_) {
        if (paused_) {
            paused_ = false;
            curl_easy_pause(session_.impl_->easy, CURLPAUSE_CONT);
        }
        Pump([this] { return bodyRead_ < body_.size(); });
    }
    if (bodyRead_ == body_.size()) {
        ThrowIfFailed();
        return 0;
    }
    std::size_t n = std::min(count, body_.size() - bodyRead_);
    std::memcpy(buffer, body_.data() + bodyRead_, n);
    bodyRead_ += n;
    return n;
}

void Request::Close() {
    Session::Impl& impl = *session_.impl_;
    if (attached_) {
        curl_multi_remove_handle(impl.multi, impl.easy);
        attached_ = false;
    }
    if (impl.active == this) impl.active = nullptr;
}

}  // namespace platform::inet
