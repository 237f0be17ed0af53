/*
 * Reads http and https addresses through libcurl as a pull stream: the caller asks for bytes, and
 * the transfer advances only inside Send and Read. A Session owns the multi handle, the limits and
 * the credentials, and has at most one active Request, which owns the easy handle. Send runs Start
 * once per redirect hop; Start sets the handle up and pumps until body bytes arrive or the
 * transfer ends. Read then empties a buffer that OnBody fills, pumping again when it runs dry.
 * Close ends a transfer and is also the first step of a time-out or cancellation. The address
 * functions normalise URLs and strip credentials from text to be shown.
 */
#include "platform/inet/Inet.h"

#include <curl/curl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <boost/algorithm/string.hpp>
#include <cctype>
#include <cstring>
#include <map>
#include <mutex>
#include <utility>

#include "platform/inet/CancelSwitch.h"
#include "platform/inet/CurlLibrary.h"
#include "platform/inet/SharedCache.h"

namespace platform::inet {

namespace {

// The reply body held in memory before the transfer is paused for the reader to catch up.
constexpr std::size_t kMaxBuffered = 256 * 1024;
// The most bytes one read counts towards its request's deadline, however many it asks for.
constexpr std::size_t kMaxAskedPerRead = 1024 * 1024;

// Guards authenticationPrompt and caBundle, which are shared by all sessions and threads.
std::mutex settingsMutex;
AuthenticationPrompt authenticationPrompt;
std::filesystem::path caBundle;

constexpr long kMaxRedirects = 10;

// Counts calls of CancelRequests. A request remembers the count at its start and is cancelled once
// the two differ, so nothing has to be reset for later requests.
std::atomic<std::uint64_t> cancelCount{0};

void InitCurl() { SharedCache::Handle(); }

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

// One part of a parsed address, or empty when the part is absent or cannot be read. libcurl
// allocates the value, so it is copied and then given back with libcurl's own free.
std::string CurlPart(CURLU* url, CURLUPart part, unsigned flags = 0) {
    char* value = nullptr;
    if (CurlLibrary::Get().url_get(url, part, &value, flags) != CURLUE_OK || !value) return {};
    std::string text(value);
    CurlLibrary::Get().free(value);
    return text;
}

// An address the program asks for: "http:" or "https:" in any letter case, then anything (see
// v5r::IsUrl).
bool IsAskedAddress(std::string_view text) {
    return boost::algorithm::istarts_with(text, "http:") ||
           boost::algorithm::istarts_with(text, "https:");
}

bool IsSchemeCharacter(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
}

// Where the next address in the text starts, from the position on: a scheme at the start of a
// word followed by "://", or "http:" or "https:" followed by anything, as the program reads an
// address. npos when there is none.
std::size_t AddressStart(std::string_view text, std::size_t from) {
    for (std::size_t colon = text.find(':', from); colon != std::string_view::npos;
         colon = text.find(':', colon + 1)) {
        std::size_t start = colon;
        while (start > from && IsSchemeCharacter(text[start - 1])) --start;
        // A scheme has to begin with a letter; a colon with nothing usable before it is passed
        // over.
        if (start == colon || !std::isalpha(static_cast<unsigned char>(text[start]))) continue;
        if (IsAskedAddress(text.substr(start)) || text.substr(colon + 1, 2) == "//") return start;
    }
    return std::string_view::npos;
}

// The address without everything from the start of its authority to the authority's last '@':
// for an address libcurl cannot read, whatever it holds before that '@' is taken for a user
// name and password.
std::string WithoutUserPart(std::string address, std::size_t start) {
    if (start >= address.size()) return address;
    const std::size_t end = std::min(address.find_first_of("/?#", start), address.size());
    const std::size_t at = address.rfind('@', end - 1);
    if (at == std::string::npos || at < start) return address;
    return address.erase(start, at + 1 - start);
}

// libcurl's reading of the address with no user name, password or login options, its host in
// lower case; none when libcurl cannot read it.
std::optional<std::string> ReadWithoutCredentials(const std::string& address) {
    // This serves texts such as error messages, so a libcurl that cannot be loaded must not raise
    // a second error here; the caller falls back to cutting the text itself.
    try {
        InitCurl();
    } catch (const Error&) {
        return std::nullopt;
    }
    const CurlLibrary& curl = CurlLibrary::Get();
    std::unique_ptr<CURLU, decltype(curl.url_cleanup)> handle(curl.url(), curl.url_cleanup);
    if (!handle || curl.url_set(handle.get(), CURLUPART_URL, address.c_str(), 0) != CURLUE_OK)
        return std::nullopt;
    // Setting a part to null removes it from the parsed address.
    for (const CURLUPart part : {CURLUPART_USER, CURLUPART_PASSWORD, CURLUPART_OPTIONS})
        curl.url_set(handle.get(), part, nullptr, 0);
    std::string host = CurlPart(handle.get(), CURLUPART_HOST);
    boost::algorithm::to_lower(host, std::locale::classic());
    curl.url_set(handle.get(), CURLUPART_HOST, host.c_str(), 0);
    std::string read = CurlPart(handle.get(), CURLUPART_URL);
    if (read.empty()) return std::nullopt;
    return read;
}

}  // namespace

std::optional<UrlParts> ParseUrl(const std::string& url) {
    InitCurl();
    const CurlLibrary& curl = CurlLibrary::Get();
    std::unique_ptr<CURLU, decltype(curl.url_cleanup)> handle(curl.url(), curl.url_cleanup);
    if (!handle || curl.url_set(handle.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) {
        return std::nullopt;
    }
    UrlParts parts;
    parts.scheme = CurlPart(handle.get(), CURLUPART_SCHEME);
    if (parts.scheme != "http" && parts.scheme != "https") return std::nullopt;
    parts.host = CurlPart(handle.get(), CURLUPART_HOST);
    // Host names compare in ASCII case, whatever the user's locale.
    boost::algorithm::to_lower(parts.host, std::locale::classic());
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

// The address as libcurl writes it after parsing. One it cannot parse comes back unchanged, so the
// result is no proof that the address is valid.
std::string AsRequested(const std::string& url) {
    InitCurl();
    const CurlLibrary& curl = CurlLibrary::Get();
    std::unique_ptr<CURLU, decltype(curl.url_cleanup)> handle(curl.url(), curl.url_cleanup);
    if (!handle || curl.url_set(handle.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) {
        return url;
    }
    std::string asked = CurlPart(handle.get(), CURLUPART_URL);
    return asked.empty() ? url : asked;
}

// Prefers libcurl's own reading, then falls back to cutting the text. Other schemes are only cut,
// and text with no "://" is returned as it is.
std::string WithoutCredentials(std::string_view url) {
    std::string text(url);
    if (IsAskedAddress(text)) {
        // Asked for with its backslashes as slashes.
        std::replace(text.begin(), text.end(), '\\', '/');
        if (std::optional<std::string> read = ReadWithoutCredentials(text)) return *read;
        return WithoutUserPart(text, text.find_first_not_of('/', text.find(':') + 1));
    }
    const std::size_t scheme = text.find("://");
    if (scheme == std::string::npos) return text;
    return WithoutUserPart(text, scheme + 3);
}

std::string AddressesWithoutCredentials(std::string_view text) {
    std::string plain;
    std::size_t from = 0;
    for (std::size_t start = AddressStart(text, 0); start != std::string_view::npos;
         start = AddressStart(text, from)) {
        // An address runs to the next blank or line end.
        const std::size_t end = std::min(text.find_first_of(" \t\r\n\v\f", start), text.size());
        plain.append(text.substr(from, start - from));
        plain += WithoutCredentials(text.substr(start, end - start));
        // The search resumes behind the address just handled, so an address nested in its query is
        // not treated a second time.
        from = end;
    }
    plain.append(text.substr(from));
    return plain;
}

void SetAuthenticationPrompt(AuthenticationPrompt prompt) {
    std::lock_guard lock(settingsMutex);
    authenticationPrompt = std::move(prompt);
}

std::optional<Credentials> AskCredentials(const std::string& url, bool proxy) {
    AuthenticationPrompt prompt;
    {
        // The prompt is copied under the lock and called without it, so a prompt that waits for
        // the user does not block other threads, and one that calls SetAuthenticationPrompt does
        // not deadlock.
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

std::string OriginOf(const std::string& url) {
    auto parts = ParseUrl(url);
    if (!parts) return {};
    return parts->scheme + "://" + parts->host + ":" + std::to_string(parts->port);
}

std::int64_t ConnectionsOpened() { return SharedCache::ConnectionsOpened(); }

// Reaches requests already started, on any thread; each notices at its next round in Pump.
// Requests started later take the new count and are unaffected.
void CancelRequests() { ++cancelCount; }

// A redirect may go from http to https but not back. Either address failing ParseUrl also refuses
// it, which keeps redirects within http and https.
bool RedirectAllowed(const std::string& from, const std::string& to) {
    auto source = ParseUrl(from);
    auto target = ParseUrl(to);
    if (!source || !target) return false;
    return source->scheme != "https" || target->scheme == "https";
}

// The session's settings and state, shared with its requests and with the static socket callbacks.
struct Session::Impl {
    CURLM* multi = nullptr;
    std::string userAgent;
    std::function<void(Event)> onEvent;
    std::chrono::milliseconds stallTimeout{30000};
    std::int64_t lowSpeedBytes = 1024;
    std::chrono::milliseconds lowSpeedWindow{20000};
    std::chrono::milliseconds deadlineBase{60000};
    std::int64_t deadlineBytesPerSecond = 2048;
    std::map<std::string, Credentials> credentials;  // by origin
    std::optional<Credentials> proxyCredentials;
    Request* active = nullptr;
    bool openedSocket = false;

    // The session whose curl call runs on this thread: a pooled connection may be closed by
    // any session's call, and its socket events go to the session that caused them.
    static thread_local Impl* current;

    // Makes a curl call that may take or return pooled connections.
    template <typename Call>
    auto Locked(Call call) {
        // The lock is held for the whole curl call, and with it the callbacks that the call makes.
        // The earlier value of current is put back afterwards, so a nested call does not take the
        // outer session's events away.
        auto lock = SharedCache::CallLock();
        Impl* previous = std::exchange(current, this);
        auto result = call();
        current = previous;
        return result;
    }

    void Emit(Event event) const {
        if (onEvent) onEvent(event);
    }

    // libcurl asks for a socket once it has an address, so name resolution is already over and its
    // two events are sent together with Connecting. A reused connection does not come through
    // here.
    static curl_socket_t OpenSocket(void*, curlsocktype, curl_sockaddr* address) {
        SharedCache::CountConnection();
        if (current) {
            current->Emit(Event::ResolvingName);
            current->Emit(Event::NameResolved);
            current->Emit(Event::Connecting);
            current->openedSocket = true;
        }
        // SOCK_CLOEXEC keeps the connection from being inherited by programs this process starts.
        return socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
    }

    static int CloseSocket(void*, curl_socket_t socket) {
        if (current) current->Emit(Event::ClosingConnection);
        int result = close(socket);
        if (current) current->Emit(Event::ConnectionClosed);
        return result;
    }

    // Runs when the connection is ready and the request is about to be sent. Connected is reported
    // only if OpenSocket ran before; the flag is cleared so that a further request on the same
    // connection does not report it again.
    static int BeforeRequest(void* self, char*, char*, int, int) {
        auto* impl = static_cast<Impl*>(self);
        if (impl->openedSocket) impl->Emit(Event::Connected);
        impl->openedSocket = false;
        impl->Emit(Event::SendingRequest);
        return CURL_PREREQFUNC_OK;
    }
};

thread_local Session::Impl* Session::Impl::current = nullptr;

Session::Session(const std::string& userAgent) : impl_(std::make_unique<Impl>()) {
    InitCurl();
    impl_->multi = CurlLibrary::Get().multi_init();
    if (!impl_->multi) throw std::bad_alloc();
    impl_->userAgent = userAgent;
}

// The active request is closed first because its handle must leave the multi handle before that is
// cleaned up. The callback is dropped next, so connections closed by the cleanup raise no events
// in the session's owner.
Session::~Session() {
    if (impl_->active) impl_->active->Close();
    impl_->onEvent = nullptr;
    impl_->Locked([&] { return CurlLibrary::Get().multi_cleanup(impl_->multi); });
}

void Session::SetEventCallback(std::function<void(Event)> callback) {
    impl_->onEvent = std::move(callback);
}

void Session::SetStallTimeout(std::chrono::milliseconds timeout) { impl_->stallTimeout = timeout; }

void Session::SetLowSpeedLimit(std::int64_t bytes, std::chrono::milliseconds window) {
    impl_->lowSpeedBytes = bytes;
    impl_->lowSpeedWindow = window;
}

void Session::SetDeadline(std::chrono::milliseconds base, std::int64_t bytesPerSecond) {
    impl_->deadlineBase = base;
    // At least 1, because CheckDeadline divides by it.
    impl_->deadlineBytesPerSecond = std::max<std::int64_t>(bytesPerSecond, 1);
}

// Stores by origin, replacing what was there; an address without an origin is ignored. A path in
// the address plays no part.
void Session::SetCredentials(const std::string& url, const Credentials& credentials) {
    std::string origin = OriginOf(url);
    if (!origin.empty()) impl_->credentials[origin] = credentials;
}

void Session::SetProxyCredentials(const Credentials& credentials) {
    impl_->proxyCredentials = credentials;
}

Request::Request(Session& session, Method method, std::string url, std::vector<std::string> headers)
    : session_(session), method_(method), url_(std::move(url)), headers_(std::move(headers)) {}

// The easy handle refers to the header list without copying it, so the handle goes first. Close
// works through the session, which therefore has to outlive its requests.
Request::~Request() {
    Close();
    CurlLibrary::Get().slist_free_all(static_cast<curl_slist*>(headerList_));
}

// Follows redirects here rather than in libcurl, so that each hop is checked by RedirectAllowed
// and gets only the credentials of its own origin. On return url_ is the address that answered. A
// 3xx reply that names no target, such as 304, is a normal answer.
void Request::Send() {
    for (long hops = 0;; ++hops) {
        Start();
        if (status_ < 300 || status_ >= 400) return;
        // Taken before Close, since the target is read from the easy handle that Close destroys.
        std::string target = RedirectTarget();
        if (target.empty()) return;
        Close();
        // With a limit of 10, hops 0 to 9 may each lead on; if the eleventh request (hops 10) is
        // redirected too, Send gives up.
        if (hops == kMaxRedirects) {
            throw Error(ErrorKind::Other, CURLE_TOO_MANY_REDIRECTS, "too many redirects");
        }
        if (!RedirectAllowed(url_, target)) {
            throw Error(ErrorKind::Other, CURLE_UNSUPPORTED_PROTOCOL,
                        "redirect refused: " + WithoutCredentials(target));
        }
        url_ = std::move(target);
    }
}

// The string belongs to the easy handle, hence the copy.
std::string Request::RedirectTarget() const {
    char* location = nullptr;
    CurlLibrary::Get().easy_getinfo(static_cast<CURL*>(easy_), CURLINFO_REDIRECT_URL, &location);
    return location ? std::string(location) : std::string();
}

// Starts one request without following redirects and returns once the reply's headers are in. May
// be called again on the same object: the previous handle is closed and all reply state is reset.
void Request::Start() {
    Session::Impl& impl = *session_.impl_;
    // A session runs one transfer at a time, so another request still being read is cut off here;
    // its later reads give 0.
    if (impl.active && impl.active != this) impl.active->Close();
    Close();
    const CurlLibrary& curl = CurlLibrary::Get();
    CURL* easy = curl.easy_init();
    if (!easy) throw Error(ErrorKind::Other, CURLE_FAILED_INIT, "cannot start the request");
    easy_ = easy;
    curl_slist* list = nullptr;
    for (const auto& line : headers_) list = curl.slist_append(list, line.c_str());
    // The old list can be freed now because Close has already destroyed the handle that used it.
    curl.slist_free_all(static_cast<curl_slist*>(headerList_));
    headerList_ = list;
    curl.easy_setopt(easy, CURLOPT_SHARE, SharedCache::Handle());
    curl.easy_setopt(easy, CURLOPT_URL, url_.c_str());
    curl.easy_setopt(easy, CURLOPT_USERAGENT, impl.userAgent.c_str());
    // Without signals, as libcurl's time-outs must not interrupt other threads. easy_setopt is
    // variadic and reads numeric options as long, hence the L suffixes and casts.
    curl.easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl.easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl.easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    curl.easy_setopt(easy, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    curl.easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl.easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    // libcurl chooses among the methods the server offers, which can take several exchanges within
    // one transfer; OnHeader then sees several replies.
    curl.easy_setopt(easy, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_ANY));
    curl.easy_setopt(easy, CURLOPT_PROXYAUTH, static_cast<long>(CURLAUTH_ANY));
    curl.easy_setopt(easy, CURLOPT_ERRORBUFFER, errorText_);
    // These two callbacks get no data pointer and find their session through current: a pooled
    // connection can outlive the request that opened it.
    curl.easy_setopt(easy, CURLOPT_OPENSOCKETFUNCTION, &Session::Impl::OpenSocket);
    curl.easy_setopt(easy, CURLOPT_CLOSESOCKETFUNCTION, &Session::Impl::CloseSocket);
    curl.easy_setopt(easy, CURLOPT_PREREQFUNCTION, &Session::Impl::BeforeRequest);
    curl.easy_setopt(easy, CURLOPT_PREREQDATA, &impl);
    curl.easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(impl.stallTimeout.count()));
    // Looked up anew for each hop, so a redirect to another origin does not carry the first one's
    // user name and password along.
    if (auto found = impl.credentials.find(OriginOf(url_)); found != impl.credentials.end()) {
        curl.easy_setopt(easy, CURLOPT_USERNAME, found->second.user.c_str());
        curl.easy_setopt(easy, CURLOPT_PASSWORD, found->second.password.c_str());
    }
    if (impl.proxyCredentials) {
        curl.easy_setopt(easy, CURLOPT_PROXYUSERNAME, impl.proxyCredentials->user.c_str());
        curl.easy_setopt(easy, CURLOPT_PROXYPASSWORD, impl.proxyCredentials->password.c_str());
    }
    if (method_ == Method::Head) {
        curl.easy_setopt(easy, CURLOPT_NOBODY, 1L);
    } else {
        curl.easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    }
    curl.easy_setopt(easy, CURLOPT_HTTPHEADER, list);
    curl.easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Request::OnHeader);
    curl.easy_setopt(easy, CURLOPT_HEADERDATA, this);
    curl.easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Request::OnBody);
    curl.easy_setopt(easy, CURLOPT_WRITEDATA, this);
    {
        // libcurl copies the string, so the lock is needed only for this call.
        std::lock_guard lock(settingsMutex);
        curl.easy_setopt(easy, CURLOPT_CAINFO, caBundle.empty() ? nullptr : caBundle.c_str());
    }
    // Everything the callbacks write is reset before the handle joins the multi handle, since they
    // may run from then on.
    errorText_[0] = '\0';
    done_ = bodyStarted_ = paused_ = false;
    result_ = CURLE_OK;
    status_ = 0;
    contentLength_ = -1;
    received_ = bodyReceived_ = windowStart_ = asked_ = 0;
    waited_ = {};
    waitedInAll_ = {};
    cancelEpoch_ = cancelCount.load();
    // The switch is taken from the thread that starts the request and kept, so a read made on
    // another thread still obeys it.
    cancelSwitch_ = CancelSwitch::Held();
    rawHeaders_.clear();
    headerFields_.clear();
    body_.clear();
    bodyRead_ = 0;
    if (impl.Locked([&] { return curl.multi_add_handle(impl.multi, easy); }) != CURLM_OK) {
        throw Error(ErrorKind::Other, CURLE_FAILED_INIT, "cannot start the request");
    }
    // Set only after the handle was added: Close uses it to decide whether the handle has to be
    // removed first.
    attached_ = true;
    impl.active = this;
    // The first body bytes show that the headers are complete. A reply without a body, as to Head,
    // ends the wait through done_ instead.
    Pump([this] { return bodyStarted_; });
    // Once body bytes have arrived, a failure is left to Read, which reports it after handing
    // those bytes out.
    if (!bodyStarted_) ThrowIfFailed();
    long code = 0;
    curl.easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &code);
    status_ = static_cast<int>(code);
    curl_off_t length = -1;
    curl.easy_getinfo(easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    // For Head the announced length is dropped, as no body will follow it; -1 also stands for a
    // length the server did not give.
    contentLength_ = method_ == Method::Get ? length : -1;
}

// Drives the transfer until the condition holds or the transfer ends, and returns in both cases
// without raising the transfer's own error; callers use ThrowIfFailed. Time-outs and cancellation
// are thrown from here, after Close. The clocks start at entry, so time between two reads is not
// counted.
template <typename Done>
void Request::Pump(Done done) {
    Session::Impl& impl = *session_.impl_;
    auto quietSince = std::chrono::steady_clock::now();
    auto last = quietSince;
    activity_ = false;
    while (!done() && !done_) {
        impl.Locked([&] {
            int running = 0;
            CurlLibrary::Get().multi_perform(impl.multi, &running);
            int left = 0;
            while (CURLMsg* message = CurlLibrary::Get().multi_info_read(impl.multi, &left)) {
                // Only the end of this request's own transfer may finish the wait.
                if (message->msg != CURLMSG_DONE || message->easy_handle != easy_) continue;
                done_ = true;
                result_ = message->data.result;
                impl.Emit(Event::RequestComplete);
            }
            return 0;
        });
        auto now = std::chrono::steady_clock::now();
        // Checked outside Locked, because each of these may call Close, which takes the lock
        // itself. Cancellation counts even if the transfer has just ended; the two speed checks
        // let a finished transfer pass.
        CheckCancelled();
        CheckSpeed(now - last);
        CheckDeadline(now - last);
        last = now;
        if (done() || done_) return;
        // The callbacks set activity_ on headers or body, which restarts the stall clock. It
        // measures complete silence; a server that trickles bytes is caught by CheckSpeed and
        // CheckDeadline.
        if (activity_) {
            quietSince = now;
            activity_ = false;
        } else if (now - quietSince > impl.stallTimeout) {
            Close();
            throw Error(ErrorKind::TimedOut, CURLE_OPERATION_TIMEDOUT,
                        "no answer from the server within the time-out");
        }
        // Waits for the network for at most 50 ms, so a cancellation is noticed soon even when the
        // server is silent. The lock is not held meanwhile, so other sessions can go on.
        CurlLibrary::Get().multi_poll(impl.multi, nullptr, 0, 50, nullptr);
    }
}

// Only time spent waiting for the server counts: a caller that pauses between reads does not
// make the transfer slow.
void Request::CheckSpeed(std::chrono::steady_clock::duration waited) {
    Session::Impl& impl = *session_.impl_;
    waited_ += waited;
    if (done_ || waited_ < impl.lowSpeedWindow) return;
    // Headers count as well as body. With the default limits, 1023 bytes in a window of 20000 ms
    // fail and 1024 begin a new window.
    if (received_ - windowStart_ < impl.lowSpeedBytes) {
        Close();
        throw Error(ErrorKind::TimedOut, CURLE_OPERATION_TIMEDOUT,
                    "the server sends too slowly: less than " + std::to_string(impl.lowSpeedBytes) +
                        " bytes in " + std::to_string(impl.lowSpeedWindow.count()) + " ms");
    }
    waited_ = {};
    windowStart_ = received_;
}

// Limits the total waiting time of one hop: the base plus time for the bytes the caller has asked
// for so far. This catches a server that sends just enough to pass every window of CheckSpeed.
void Request::CheckDeadline(std::chrono::steady_clock::duration waited) {
    Session::Impl& impl = *session_.impl_;
    waitedInAll_ += waited;
    if (done_) return;
    // The length the server announces is no measure: it may name any number of bytes.
    const std::int64_t bytes = asked_;
    // Whole seconds and the remainder are computed apart, so that the full byte count is never
    // multiplied by 1000. For 5000 bytes at 2048 per second: 2 gives 2000 ms, the remaining 904
    // give 441 ms, and with a base of 60000 the limit is 62441 ms.
    auto allowed =
        impl.deadlineBase + std::chrono::milliseconds(bytes / impl.deadlineBytesPerSecond * 1000 +
                                                      bytes % impl.deadlineBytesPerSecond * 1000 /
                                                          impl.deadlineBytesPerSecond);
    if (waitedInAll_ <= allowed) return;
    Close();
    throw Error(
        ErrorKind::TimedOut, CURLE_OPERATION_TIMEDOUT,
        "the server sends too slowly: " + std::to_string(bodyReceived_) + " of " +
            (contentLength_ >= 0 ? std::to_string(contentLength_) : std::string("?")) +
            " bytes in " +
            std::to_string(
                std::chrono::duration_cast<std::chrono::milliseconds>(waitedInAll_).count()) +
            " ms");
}

void Request::CheckCancelled() {
    if (cancelCount.load() == cancelEpoch_ && !(cancelSwitch_ && cancelSwitch_->IsCancelled())) {
        return;
    }
    // Closing first frees the session for its next request before the error reaches the caller.
    Close();
    throw Error(ErrorKind::Cancelled, CURLE_ABORTED_BY_CALLBACK, "the read was cancelled");
}

void Request::ThrowIfFailed() const {
    if (result_ == CURLE_OK) return;
    auto code = static_cast<CURLcode>(result_);
    // The text libcurl wrote for this transfer is more exact than the general one for the code,
    // which serves when the buffer is empty.
    throw Error(KindOf(code), result_,
                *errorText_ ? errorText_ : CurlLibrary::Get().easy_strerror(code));
}

// Called by libcurl with one header line at a time. Returning fewer bytes than were given would
// make libcurl abort the transfer.
std::size_t Request::OnHeader(char* data, std::size_t size, std::size_t count, void* self) {
    auto* request = static_cast<Request*>(self);
    Session::Impl& impl = *request->session_.impl_;
    std::string_view line(data, size * count);
    request->activity_ = true;
    request->received_ += static_cast<std::int64_t>(line.size());
    // A status line opens a new reply, for instance after an interim 100 or a 401 answered with
    // credentials. Earlier fields are dropped, so Header sees the last reply only, while the two
    // events are sent just for the first.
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
    // Nothing is stored or counted when pausing, because libcurl delivers the same bytes again
    // after Read resumes it. Just below the limit a whole block is still accepted, so the buffer
    // can pass kMaxBuffered by one block.
    if (request->body_.size() - request->bodyRead_ >= kMaxBuffered) {
        request->paused_ = true;
        return CURL_WRITEFUNC_PAUSE;
    }
    // Bytes already read are removed before new ones are added; otherwise the buffer would grow
    // with the whole body.
    if (request->bodyRead_ > 0) {
        request->body_.erase(0, request->bodyRead_);
        request->bodyRead_ = 0;
    }
    request->body_.append(data, size * count);
    request->received_ += static_cast<std::int64_t>(size * count);
    request->bodyReceived_ += static_cast<std::int64_t>(size * count);
    return size * count;
}

// The first field of that name, in any letter case; later duplicates are not seen.
std::optional<std::string> Request::Header(std::string_view name) const {
    for (const auto& [key, value] : headerFields_) {
        if (boost::algorithm::iequals(key, name, std::locale::classic())) return value;
    }
    return std::nullopt;
}

// Body bytes still to come from the server, or -1 when the length is unknown. Bytes waiting in the
// buffer count as received: of 1000 announced with 400 in, it gives 600 even if none of them was
// read.
std::int64_t Request::Unreceived() const {
    if (done_) return 0;
    if (contentLength_ < 0) return -1;
    return std::max<std::int64_t>(0, contentLength_ - bodyReceived_);
}

// Gives at least one byte, waiting if it must, but often fewer than asked for. 0 means the end of
// the body, a count of 0, or a request that is not open.
std::size_t Request::Read(char* buffer, std::size_t count) {
    if (count == 0 || !attached_) return 0;
    // Bytes already handed to the caller: with 5000 received and 1000 unread, 4000. Asking for
    // 10000 more raises asked_ to 14000; the maximum keeps a smaller later read from shortening
    // the deadline.
    const auto delivered = bodyReceived_ - static_cast<std::int64_t>(body_.size() - bodyRead_);
    const auto wanted = static_cast<std::int64_t>(std::min<std::size_t>(count, kMaxAskedPerRead));
    asked_ = std::max(asked_, delivered + wanted);
    if (bodyRead_ == body_.size() && !done_) {
        if (paused_) {
            // Cleared before the call, since easy_pause may deliver the held bytes at once and
            // OnBody may pause again within it.
            paused_ = false;
            Session::Impl& impl = *session_.impl_;
            impl.Locked([&] {
                return CurlLibrary::Get().easy_pause(static_cast<CURL*>(easy_), CURLPAUSE_CONT);
            });
        }
        Pump([this] { return bodyRead_ < body_.size(); });
    }
    // Still empty after pumping means the transfer ended. A failure is thrown only here, so bytes
    // that came before it are delivered first.
    if (bodyRead_ == body_.size()) {
        ThrowIfFailed();
        return 0;
    }
    std::size_t n = std::min(count, body_.size() - bodyRead_);
    std::memcpy(buffer, body_.data() + bodyRead_, n);
    bodyRead_ += n;
    return n;
}

// Ends the transfer and may be called repeatedly. Status, headers and error text stay readable,
// but Read gives 0 from now on, even with bytes left in the buffer.
void Request::Close() {
    Session::Impl& impl = *session_.impl_;
    if (easy_) {
        auto* easy = static_cast<CURL*>(easy_);
        impl.Locked([&] {
            // The handle has to leave the multi handle before it is destroyed. Both calls may
            // return or close a pooled connection, hence Locked.
            if (attached_) CurlLibrary::Get().multi_remove_handle(impl.multi, easy);
            CurlLibrary::Get().easy_cleanup(easy);
            return 0;
        });
        easy_ = nullptr;
    }
    attached_ = false;
    // Another request may have become active since, and must not be forgotten by closing this one.
    if (impl.active == this) impl.active = nullptr;
}

}  // namespace platform::inet
