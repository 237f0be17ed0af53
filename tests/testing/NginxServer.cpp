/*
 * Runs a real nginx on a loopback port out of a scratch folder and learns from its access log what
 * clients asked for. The constructor prepares folders and, for https, certificates, then writes a
 * configuration and launches the process, trying again with new ports if it fails. A second,
 * unlogged server block on its own port shows that nginx is up and later lets Sync() wait for the
 * log. The log format in WriteConfig() and the parsing in Requests() must agree field by field.
 */
#include "tests/testing/NginxServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "tests/testing/Process.h"

namespace varolis::testing {

namespace fs = std::filesystem;

namespace {

constexpr const char* kSyncTarget = "/__varolis_sync";

fs::path NginxProgram() {
    for (const char* candidate : {"/usr/sbin/nginx", "/usr/local/sbin/nginx"}) {
        if (fs::exists(candidate)) return candidate;
    }
    return "nginx";
}

int Connect(int port) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// Keeps empty fields, so a line with eight tabs yields nine. nginx escapes a tab inside a logged
// value, so a tab found here is a separator.
std::vector<std::string> SplitTabs(const std::string& line) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (;;) {
        std::size_t tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab - start));
        if (tab == std::string::npos) return fields;
        start = tab + 1;
    }
}

// nginx logs a variable without a value as "-".
std::string Dash(const std::string& field) { return field == "-" ? std::string() : field; }

}  // namespace

NginxServer::NginxServer() : NginxServer(Options{}) {}

NginxServer::NginxServer(Options options) : options_(std::move(options)) {
    root_ = dir_ / "root";
    fs::create_directories(root_);
    fs::create_directories(dir_ / "temp");
    if (options_.https) MakeCertificates(options_.certificateName);
    // The ports are chosen before nginx binds them, so another process may take one in between;
    // each new try picks again.
    for (int attempt = 0; attempt < 5; ++attempt) {
        if (Start()) return;
    }
    throw std::runtime_error("NginxServer: nginx did not start; see " +
                             (dir_ / "nginx.log").string());
}

NginxServer::~NginxServer() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    WaitProgram(pid_);
}

// Makes a test CA, then a server key and request, then signs that request, so the steps must keep
// this order. Url() names localhost under https, so clients that check host names need a
// certificate for that name.
void NginxServer::MakeCertificates(const std::string& name) {
    fs::path dir = dir_.path();
    caFile_ = dir / "ca.pem";
    fs::path log = dir / "openssl.log";
    // Clients match the host against subjectAltName, which the signing step reads from this file.
    // The temporary stream closes at the end of the statement, so the file is written out before
    // openssl runs.
    std::ofstream(dir / "server.ext") << "basicConstraints=CA:FALSE\n"
                                      << "subjectAltName=DNS:" << name << "\n";
    const std::vector<std::vector<std::string>> steps = {
        {"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
         "-nodes", "-keyout", (dir / "ca.key").string(), "-out", caFile_.string(), "-days", "2",
         "-subj", "/CN=Varolis Test CA"},
        {"openssl", "req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
         "-keyout", (dir / "server.key").string(), "-out", (dir / "server.csr").string(), "-subj",
         "/CN=" + name},
        {"openssl", "x509", "-req", "-in", (dir / "server.csr").string(), "-CA", caFile_.string(),
         "-CAkey", (dir / "ca.key").string(), "-CAcreateserial", "-out",
         (dir / "server.pem").string(), "-days", "2", "-extfile", (dir / "server.ext").string()},
    };
    for (const auto& step : steps) {
        if (RunProgram(step, log) != 0) {
            throw std::runtime_error("NginxServer: openssl failed; see " + log.string());
        }
    }
}

void NginxServer::WriteConfig() const {
    fs::path dir = dir_.path();
    fs::path temp = dir / "temp";
    std::ofstream config(dir / "nginx.conf");
    // nginx stays in the foreground as a single process: pid_ is then nginx itself for waitpid()
    // and kill(), and Sync() relies on one process handling all requests.
    config << "daemon off;\nmaster_process off;\nworker_processes 1;\n"
           << "pid " << (dir / "nginx.pid").string() << ";\n"
           << "error_log " << (dir / "error.log").string() << " warn;\n"
           << "events { worker_connections 256; }\n"
           << "http {\n"
           << "  log_format varolis '$request_method\\t$request_uri\\t$status\\t$http_range\\t"
              "$body_bytes_sent\\t$connection\\t$http_user_agent\\t$http_cache_control\\t"
              "$http_accept_encoding';\n"
           << "  access_log " << (dir / "access.log").string() << " varolis;\n";
    // Without these paths nginx would use its built-in folders, which an ordinary user often may
    // not write to.
    for (const char* kind : {"client_body", "proxy", "fastcgi", "uwsgi", "scgi"}) {
        config << "  " << kind << "_temp_path " << (temp / kind).string() << ";\n";
    }
    config << "  types { application/pdf pdf; text/plain txt; text/html html; }\n"
           << "  default_type application/octet-stream;\n"
           << "  server {\n"
           << "    listen 127.0.0.1:" << port_ << (options_.https ? " ssl" : "") << ";\n"
           << "    root " << root_.string() << ";\n";
    if (options_.limitRate > 0) config << "    limit_rate " << options_.limitRate << ";\n";
    if (options_.https) {
        config << "    ssl_certificate " << (dir / "server.pem").string() << ";\n"
               << "    ssl_certificate_key " << (dir / "server.key").string() << ";\n";
    }
    // This block logs nothing, so the requests of Sync() do not show up in Requests().
    config << "  }\n"
           << "  server {\n"
           << "    listen 127.0.0.1:" << syncPort_ << ";\n"
           << "    access_log off;\n"
           << "    location / { return 204; }\n"
           << "  }\n"
           << "}\n";
}

bool NginxServer::Start() {
    port_ = FreePort();
    syncPort_ = FreePort();
    if (syncPort_ == port_) return false;
    WriteConfig();
    fs::path dir = dir_.path();
    pid_ = StartProgram({NginxProgram().string(), "-p", dir.string(), "-e",
                         (dir / "error.log").string(), "-c", (dir / "nginx.conf").string()},
                        dir / "nginx.log");
    // Waits about 10 seconds, 400 times 25 ms. Checking for an exit first makes a failed start
    // show early; waitpid() has then reaped the process, and pid_ is cleared so that the
    // destructor does not signal a reused number.
    for (int i = 0; i < 400; ++i) {
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = 0;
            return false;
        }
        int fd = Connect(syncPort_);
        if (fd >= 0) {
            close(fd);
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    kill(pid_, SIGKILL);
    WaitProgram(pid_);
    pid_ = 0;
    return false;
}

// Overwrites an existing file and creates the subfolders in name. The name must be relative:
// joined to root_, an absolute path would replace it.
fs::path NginxServer::Put(std::string_view name, std::string_view bytes) const {
    fs::path file = root_ / name;
    fs::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("NginxServer: cannot write " + file.string());
    return file;
}

std::string NginxServer::Url(std::string_view name) const {
    std::string url = options_.https ? "https://localhost:" : "http://127.0.0.1:";
    url += std::to_string(port_);
    url += '/';
    url += name;
    return url;
}

void NginxServer::Sync() const {
    // nginx serves requests one after another in its single process, so once it has answered
    // this request every earlier request has been written to the log.
    int fd = Connect(syncPort_);
    if (fd < 0) throw std::runtime_error("NginxServer: nginx is not running");
    std::string request = std::string("GET ") + kSyncTarget +
                          " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
    send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    char buffer[512];
    // The request asks nginx to close the connection, so recv() returning 0 marks the end of the
    // answer.
    while (recv(fd, buffer, sizeof buffer, 0) > 0) {
    }
    close(fd);
}

// A line with the fields GET, /a.pdf, 206, bytes=0-99, 100, 3 and three dashes gives 100 body
// bytes on connection 3 and empty strings for the last three. Requests with the same connection
// number came over one kept-open connection.
std::vector<ServedRequest> NginxServer::Requests() const {
    Sync();
    std::ifstream log(dir_ / "access.log");
    std::vector<ServedRequest> requests;
    for (std::string line; std::getline(log, line);) {
        auto fields = SplitTabs(line);
        if (fields.size() < 9) continue;
        ServedRequest request;
        request.method = fields[0];
        request.target = fields[1];
        request.status = std::stoi(fields[2]);
        request.range = Dash(fields[3]);
        request.bodyBytes = std::stoll(fields[4]);
        request.connection = std::stoll(fields[5]);
        request.userAgent = Dash(fields[6]);
        request.cacheControl = Dash(fields[7]);
        request.acceptEncoding = Dash(fields[8]);
        requests.push_back(std::move(request));
    }
    return requests;
}

// Without Sync() first, lines of earlier requests could still arrive after the cut. nginx appends
// to its log, so the next line lands at the start of the emptied file.
void NginxServer::ClearRequests() const {
    Sync();
    std::ofstream(dir_ / "access.log", std::ios::trunc);
}

}  // namespace varolis::testing
