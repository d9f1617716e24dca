/*
 * Speaks HTTP/1.1 over a bare socket, so that a test decides the exact bytes, the source address
 * and the time limits. The constructor connects; a Handshake, if wanted, comes before the first
 * Send, and from then on traffic goes through TLS. ReadSome does the waiting for both ClosedWithin
 * and ReadResponse, which hand it one fixed deadline for their whole run. Bytes read beyond one
 * response stay in pending_ for the next ReadResponse.
 */
#include "server/test/raw_client.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>

namespace Orvanta::Server::Testing {

RawClient::RawClient(int port, const std::string& source) {
  fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd_ < 0) return;
  sockaddr_in local{};
  local.sin_family = AF_INET;
  ::inet_pton(AF_INET, source.c_str(), &local.sin_addr);
  sockaddr_in remote{};
  remote.sin_family = AF_INET;
  remote.sin_port = htons(static_cast<uint16_t>(port));
  ::inet_pton(AF_INET, "127.0.0.1", &remote.sin_addr);
  if (::bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
      ::connect(fd_, reinterpret_cast<sockaddr*>(&remote), sizeof remote) != 0) {
    ::close(fd_);
    // Marks the client as unconnected: Handshake and Send then return false, and ReadSome reports
    // a closed connection.
    fd_ = -1;
  }
}

RawClient::~RawClient() {
  if (ssl_) SSL_free(ssl_);
  if (ctx_) SSL_CTX_free(ctx_);
  // SSL_set_fd does not hand over ownership of the socket, so it is closed here in either mode.
  if (fd_ >= 0) ::close(fd_);
}

// Succeeds only if the server's certificate leads to the given authority and fits the host. A null
// cipher list or a maxVersion of 0 keeps the library's setting.
bool RawClient::Handshake(const std::filesystem::path& ca, const char* tls12Ciphers,
                          int maxVersion) {
  if (fd_ < 0) return false;
  ctx_ = SSL_CTX_new(TLS_client_method());
  SSL_CTX_load_verify_locations(ctx_, ca.c_str(), nullptr);
  SSL_CTX_set_verify(ctx_, SSL_VERIFY_PEER, nullptr);
  // This list governs TLS 1.2 and older; TLS 1.3 suites are not affected by it.
  if (tls12Ciphers != nullptr && SSL_CTX_set_cipher_list(ctx_, tls12Ciphers) != 1) return false;
  if (maxVersion != 0) SSL_CTX_set_max_proto_version(ctx_, maxVersion);
  ssl_ = SSL_new(ctx_);
  SSL_set_fd(ssl_, fd_);
  SSL_set1_host(ssl_, "127.0.0.1");
  // Bounded: a server that never answers the handshake fails the test, not hangs it.
  timeval timeout{5, 0};
  ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
  const bool ok = SSL_connect(ssl_) == 1;
  // Zero means no time limit; later reads are bounded by poll in ReadSome instead.
  timeval none{0, 0};
  ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &none, sizeof none);
  return ok;
}

bool RawClient::Send(std::string_view bytes) {
  if (fd_ < 0) return false;
  while (!bytes.empty()) {
    // One call may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a closed peer
    // into an error return, where SIGPIPE would end the test program.
    const long n = ssl_ ? SSL_write(ssl_, bytes.data(), static_cast<int>(bytes.size()))
                        : ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

// Returns the number of bytes read, 0 when the connection is closed or broken, and -1 when the
// deadline has passed.
long RawClient::ReadSome(char* out, size_t size, std::chrono::steady_clock::time_point deadline) {
  if (fd_ < 0) return 0;
  for (;;) {
    // Bytes that OpenSSL has already decrypted no longer show on the socket, so polling for them
    // could wait until the deadline.
    if (!ssl_ || SSL_pending(ssl_) == 0) {
      // Worked out again each round, so interruptions and retries do not extend the wait.
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return -1;
      pollfd p{fd_, POLLIN, 0};
      const int ready = ::poll(&p, 1, static_cast<int>(left.count()));
      if (ready == 0) return -1;
      if (ready < 0) {
        if (errno == EINTR) continue;
        return 0;
      }
    }
    if (ssl_) {
      const int n = SSL_read(ssl_, out, static_cast<int>(size));
      if (n > 0) return n;
      const int error = SSL_get_error(ssl_, n);
      if (error == SSL_ERROR_WANT_READ || error == SSL_ERROR_WANT_WRITE) continue;
      return 0;
    }
    const ssize_t n = ::recv(fd_, out, size, 0);
    if (n < 0 && errno == EINTR) continue;
    return n > 0 ? static_cast<long>(n) : 0;
  }
}

bool RawClient::ClosedWithin(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  char buffer[16384];
  for (;;) {
    // Data that still arrives is thrown away; only the end of the connection counts.
    const long n = ReadSome(buffer, sizeof buffer, deadline);
    if (n == 0) return true;
    if (n < 0) return false;
  }
}

std::optional<RawResponse> RawClient::ReadResponse(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  char buffer[16384];
  size_t end;
  // Searches all the bytes gathered so far, so a blank line split between two reads is still
  // found.
  while ((end = pending_.find("\r\n\r\n")) == std::string::npos) {
    const long n = ReadSome(buffer, sizeof buffer, deadline);
    if (n <= 0) return std::nullopt;
    pending_.append(buffer, static_cast<size_t>(n));
  }
  RawResponse response;
  // Keeps the CRLF of the last header, so the loop below finds an end for each line; the erase
  // also drops the blank line.
  const std::string head = pending_.substr(0, end + 2);
  pending_.erase(0, end + 4);
  // "HTTP/1.1 200" is 12 characters long, with the status at positions 9 to 11.
  if (head.rfind("HTTP/1.", 0) != 0 || head.size() < 12) return std::nullopt;
  response.status = std::stoi(head.substr(9, 3));
  for (size_t line = head.find("\r\n") + 2; line < head.size();) {
    const size_t next = head.find("\r\n", line);
    const std::string text = head.substr(line, next - line);
    line = next + 2;
    const size_t colon = text.find(':');
    if (colon == std::string::npos) continue;
    std::string name = text.substr(0, colon);
    // Lower case gives callers one spelling to look up; a repeated header keeps its last value.
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    size_t value = colon + 1;
    while (value < text.size() && text[value] == ' ') ++value;
    response.headers[name] = text.substr(value);
  }
  // The body's length comes from this header alone; without it the body is taken as empty.
  const size_t length =
      response.headers.count("content-length") ? std::stoul(response.headers["content-length"]) : 0;
  while (pending_.size() < length) {
    const long n = ReadSome(buffer, sizeof buffer, deadline);
    if (n <= 0) return std::nullopt;
    pending_.append(buffer, static_cast<size_t>(n));
  }
  response.body = pending_.substr(0, length);
  pending_.erase(0, length);
  return response;
}

std::string RawClient::Request(const std::string& method, const std::string& target,
                               const std::string& headers, const std::string& body) {
  // The extra headers must be whole lines, each ending in CRLF, since the next text follows
  // directly.
  std::string out = method + " " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + headers;
  if (!body.empty()) out += "Content-Length: " + std::to_string(body.size()) + "\r\n";
  return out + "\r\n" + body;
}

}  // namespace Orvanta::Server::Testing
