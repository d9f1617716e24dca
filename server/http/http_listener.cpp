/*
 * Serves HTTP/1.1 over plain TCP or TLS with Boost.Asio and Beast. The constructor prepares TLS,
 * Bind opens the port, Start queues the first accept and then launches the threads, and Stop ends
 * them; calls belong in that order. Each accepted connection becomes a session that reads a head
 * and a body, calls the handler, writes the answer and returns to the next head, or closes.
 * Sessions share the limits, callbacks and connection counts held in Impl, which must outlive
 * them.
 */
#include "server/http/http_listener.h"

#include <fcntl.h>
#include <openssl/ssl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <stdexcept>
#include <thread>
#include <vector>

#include "core/text/text.h"
#include "server/http/byte_range.h"
#include "server/http/connection_limiter.h"

namespace Orvanta::Server {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using error_code = boost::system::error_code;

// TLS 1.2 offers only AEAD suites with forward secrecy; TLS 1.3 suites are all AEAD.
constexpr const char* kTls12Ciphers =
    "ECDHE-ECDSA-AES128-GCM-SHA256:ECDHE-ECDSA-AES256-GCM-SHA384:"
    "ECDHE-ECDSA-CHACHA20-POLY1305:ECDHE-RSA-AES128-GCM-SHA256:"
    "ECDHE-RSA-AES256-GCM-SHA384:ECDHE-RSA-CHACHA20-POLY1305";

// What a refused or broken request may still send before the connection ends: enough
// for a client to finish writing a rejected body and read the answer.
constexpr size_t kDrainBytes = size_t{16} << 20;
constexpr std::chrono::seconds kDrainTime{2};
constexpr std::chrono::seconds kShutdownTime{2};
// Size of the one buffer a connection allocates when it sends a file or drains input.
constexpr size_t kFileChunk = 256 * 1024;

std::string AddressText(const tcp::endpoint& endpoint) {
  asio::ip::address address = endpoint.address();
  // An IPv4 client on a dual-stack socket appears as a mapped IPv6 address; undoing the mapping
  // gives it the same limiter key as on a plain IPv4 socket.
  if (address.is_v6() && address.to_v6().is_v4_mapped())
    address = asio::ip::make_address_v4(asio::ip::v4_mapped, address.to_v6());
  return address.to_string();
}

// Owns one descriptor, with -1 for none; copying is deleted so that it is closed only once.
struct FileHandle {
  int fd = -1;
  FileHandle() = default;
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  ~FileHandle() {
    if (fd >= 0) ::close(fd);
  }
};

}  // namespace

struct HttpListener::Impl {
  Impl(HttpLimits l, std::optional<TlsIdentity> t, std::function<HttpResponse(HttpRequest&)> h,
       std::function<HttpResponse(int)> f)
      : limits(l),
        tls(std::move(t)),
        handle(std::move(h)),
        failure(std::move(f)),
        limiter(l.connectionsPerAddress, l.maxConnections),
        sslContext(asio::ssl::context::tls_server),
        acceptor(ioc) {}

  void Accept();
  void OnAccept(error_code ec, tcp::socket socket);

  HttpLimits limits;
  std::optional<TlsIdentity> tls;
  // Called from whichever thread serves the connection and without a lock, so with several threads
  // both callbacks must cope with concurrent calls.
  std::function<HttpResponse(HttpRequest&)> handle;
  std::function<HttpResponse(int)> failure;
  ConnectionLimiter limiter;
  asio::ssl::context sslContext;
  // Declared after what sessions use, so that sessions still queued in it end first.
  asio::io_context ioc;
  tcp::acceptor acceptor;
  // A member, because the timer must live until its wait completes.
  std::optional<asio::steady_timer> retry;
  std::vector<std::thread> threads;
  bool started = false;
  bool stopped = false;
};

namespace {

// One connection, handling one request at a time. Each pending operation holds a shared pointer to
// the session, so it lives as long as something is outstanding and is destroyed once no handler
// refers to it. Data handed to asynchronous writes sits in members, since those calls return
// before the bytes are sent.
template <class Stream>
class Session : public std::enable_shared_from_this<Session<Stream>> {
 public:
  static constexpr bool kTls = !std::is_same_v<Stream, beast::tcp_stream>;

  Session(HttpListener::Impl& owner, tcp::socket socket, std::string address)
      : owner_(owner),
        stream_(MakeStream(owner, std::move(socket))),
        address_(std::move(address)) {}

  // Returns the slot that OnAccept acquired, whichever way the connection ended.
  ~Session() { owner_.limiter.Release(address_); }

  // Separate from the constructor because shared_from_this needs a shared pointer that already
  // owns the object.
  void Run() {
    if constexpr (kTls) {
      Lowest().expires_after(owner_.limits.handshakeTimeout);
      stream_.async_handshake(asio::ssl::stream_base::server,
                              [self = this->shared_from_this()](error_code ec) {
                                if (ec) return self->Close();
                                self->ReadHead();
                              });
    } else {
      ReadHead();
    }
  }

 private:
  static Stream MakeStream(HttpListener::Impl& owner, tcp::socket socket) {
    if constexpr (kTls)
      return Stream(std::move(socket), owner.sslContext);
    else
      return Stream(std::move(socket));
  }

  beast::tcp_stream& Lowest() { return beast::get_lowest_layer(stream_); }

  void ReadHead() {
    // A parser handles a single message, so each request gets a new one. buffer_ is kept, as it
    // may already hold the start of the next request.
    parser_.emplace();
    parser_->header_limit(static_cast<std::uint32_t>(owner_.limits.maxHeaderBytes));
    parser_->body_limit(owner_.limits.maxBodyBytes);
    // The first request must send its head within headTimeout; for later ones keepAliveTimeout
    // covers both the idle wait and the head.
    Lowest().expires_after(served_ == 0 ? owner_.limits.headTimeout
                                        : owner_.limits.keepAliveTimeout);
    http::async_read_header(
        stream_, buffer_, *parser_,
        [self = this->shared_from_this()](error_code ec, size_t) { self->OnHead(ec); });
  }

  void OnHead(error_code ec) {
    if (ec == http::error::header_limit) return Refuse(431);
    if (ec == http::error::body_limit) return Refuse(413);
    if (ec) {
      // Timeouts, hang-ups and resets end quietly; a malformed head gets an answer.
      if (ec == beast::error::timeout || ec == http::error::end_of_stream ||
          ec == asio::error::eof || ec == asio::error::connection_reset ||
          ec == asio::error::operation_aborted ||
          ec.category() == asio::error::get_ssl_category() ||
          ec == asio::ssl::error::stream_truncated)
        return Close();
      return Refuse(400);
    }
    const auto& head = parser_->get();
    // A declared length over the limit is refused before any body is read, and before a 100
    // Continue could invite the client to send it.
    if (const auto length = parser_->content_length();
        length && *length > owner_.limits.maxBodyBytes)
      return Refuse(413);
    if (Text::EqualsIgnoreCase(
            std::string_view(head[http::field::expect].data(), head[http::field::expect].size()),
            "100-continue")) {
      // Static because async_write only refers to these bytes, which must stay valid until it
      // completes.
      static const std::string kContinue = "HTTP/1.1 100 Continue\r\n\r\n";
      Lowest().expires_after(owner_.limits.writeTimeout);
      asio::async_write(stream_, asio::buffer(kContinue),
                        [self = this->shared_from_this()](error_code e, size_t) {
                          if (e) return self->Close();
                          self->ReadBody();
                        });
      return;
    }
    ReadBody();
  }

  void ReadBody() {
    // A request without a body is complete once its head is parsed.
    if (parser_->is_done()) return Dispatch();
    // Set once for the whole body, so the deadline does not move as pieces arrive.
    Lowest().expires_after(owner_.limits.bodyTimeout);
    http::async_read(
        stream_, buffer_, *parser_, [self = this->shared_from_this()](error_code ec, size_t) {
          // A chunked body declares no length in advance, so its excess shows only while reading.
          if (ec == http::error::body_limit) return self->Refuse(413);
          if (ec == beast::error::timeout || ec == asio::error::eof ||
              ec == http::error::end_of_stream || ec == asio::error::connection_reset ||
              ec == asio::error::operation_aborted)
            return self->Close();
          if (ec) return self->Refuse(400);
          self->Dispatch();
        });
  }

  // Copies the parsed message into an HttpRequest that no longer depends on the parser, runs the
  // handler and passes its response to Answer. The handler runs synchronously, so this connection
  // reads nothing further until it returns.
  void Dispatch() {
    auto& message = parser_->get();
    auto request = std::make_shared<HttpRequest>();
    request->method = std::string(message.method_string());
    const std::string_view target(message.target().data(), message.target().size());
    const size_t question = target.find('?');
    // For "/a?x=1" the path is "/a" and the query "x=1". Without a question mark, find gives npos
    // and substr takes the whole target.
    request->path = DecodePercent(target.substr(0, question), false);
    // Only paths from the root are served; a target such as "*" or a full URL is refused.
    if (request->path.empty() || request->path.front() != '/') return Refuse(400);
    if (question != std::string_view::npos)
      ParseQuery(target.substr(question + 1), request->params);
    for (const auto& field : message)
      request->headers.emplace_back(std::string(field.name_string()), std::string(field.value()));
    request->body = std::move(message.body());
    constexpr std::string_view kForm = "application/x-www-form-urlencoded";
    // Only the start of the value is compared, so a parameter such as "; charset=UTF-8" after the
    // type does no harm.
    if (const std::string type = request->Header("Content-Type");
        Text::EqualsIgnoreCase(std::string_view(type).substr(0, kForm.size()), kForm))
      ParseQuery(request->body, request->params);
    request->clientAddress = address_;
    keepAlive_ = message.keep_alive();
    // Kept in the session because Answer receives only the response.
    range_ = request->Header("Range");
    parser_.reset();

    // The handler may take a while (password hashing, the database): it holds this
    // thread, while the other threads go on serving every other connection.
    Lowest().expires_never();
    HttpResponse response;
    try {
      response = owner_.handle(*request);
    } catch (...) {
      // An exception that left this function would pass out of ioc.run and end the process, so it
      // becomes a 500 answer for this request alone.
      response = owner_.failure(500);
      response.status = 500;
    }
    Answer(std::move(response));
  }

  // Answers a request that was not accepted, possibly with part of it unread. The start of a next
  // request could then not be found in the stream, so the connection is not reused, and Finish
  // goes on to Drain.
  void Refuse(int status) {
    parser_.reset();
    keepAlive_ = false;
    draining_ = true;
    HttpResponse response = owner_.failure(status);
    response.status = status;
    Answer(std::move(response));
  }

  // Opens the file if there is one, settles status and length, and writes the head, with the body
  // appended when no file is sent. The size comes from the open descriptor rather than the path,
  // so head and content describe the same file even if the path is replaced meanwhile.
  void Answer(HttpResponse response) {
    std::string extra;
    uint64_t length = response.body.size();
    if (response.file) {
      file_ = std::make_shared<FileHandle>();
      file_->fd = ::open(response.file->c_str(), O_RDONLY | O_CLOEXEC);
      struct stat info {};
      // Directories and other non-regular files answer 404, just like a missing file.
      if (file_->fd < 0 || ::fstat(file_->fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        file_.reset();
        response = owner_.failure(404);
        response.status = 404;
      } else {
        const auto size = static_cast<uint64_t>(info.st_size);
        const RangeChoice range = ChooseRange(range_, size);
        extra = "Accept-Ranges: bytes\r\n";
        offset_ = 0;
        remaining_ = size;
        if (range.kind == RangeChoice::Kind::Part) {
          response.status = 206;
          offset_ = range.first;
          // Both ends are inclusive: 200 to 499 of a 1000-byte file gives offset 200, 300 bytes
          // remaining and "bytes 200-499/1000".
          remaining_ = range.last - range.first + 1;
          extra += "Content-Range: bytes " + std::to_string(range.first) + "-" +
                   std::to_string(range.last) + "/" + std::to_string(size) + "\r\n";
        } else if (range.kind == RangeChoice::Kind::Unsatisfiable) {
          // Without file_ the rest of this method treats the answer as an ordinary body, and no
          // file content follows.
          file_.reset();
          const HttpResponse refused = owner_.failure(416);
          response.body = refused.body;
          response.contentType = refused.contentType;
          response.status = 416;
          remaining_ = 0;
          extra = "Content-Range: bytes */" + std::to_string(size) + "\r\n";
        }
        length = file_ ? remaining_ : response.body.size();
      }
    }
    if (!file_) remaining_ = 0;
    // served_ counts finished answers and the one being built is the next: with a maximum of 100,
    // the answer built at served_ 99 says close.
    const bool close = !keepAlive_ || served_ + 1 >= owner_.limits.keepAliveMaxCount;
    keepAlive_ = !close;
    const auto status = static_cast<unsigned>(response.status);
    const beast::string_view reason = http::obsolete_reason(http::int_to_status(status));
    head_ = "HTTP/1.1 " + std::to_string(status) + " " + std::string(reason.data(), reason.size()) +
            "\r\nContent-Type: " + response.contentType +
            "\r\nContent-Length: " + std::to_string(length) +
            "\r\nCache-Control: " + response.cacheControl +
            "\r\nX-Content-Type-Options: nosniff\r\n" + extra +
            (close ? "Connection: close\r\n\r\n" : "Connection: keep-alive\r\n\r\n");
    // One buffer: the TLS stream wrote only the head of a head-and-body sequence whose
    // body was larger than a TLS record, and answered success.
    if (!file_) head_ += response.body;
    Lowest().expires_after(owner_.limits.writeTimeout);
    asio::async_write(stream_, asio::buffer(head_),
                      [self = this->shared_from_this()](error_code ec, size_t) {
                        if (ec) return self->Close();
                        self->WriteFile();
                      });
  }

  // Sends the file one chunk at a time, with each completed write starting the next, so memory use
  // does not grow with file size. The position is kept in offset_ and passed to pread, so a short
  // read simply leads to one more round.
  void WriteFile() {
    if (!file_ || remaining_ == 0) return Finish();
    if (!chunk_) chunk_.reset(new char[kFileChunk]);
    // A 600 KiB file goes out as 256, 256 and 88 KiB.
    const size_t want = remaining_ < kFileChunk ? static_cast<size_t>(remaining_) : kFileChunk;
    const ssize_t got = ::pread(file_->fd, chunk_.get(), want, static_cast<off_t>(offset_));
    // A file that shrank under us cannot keep the promised length: end the connection.
    if (got <= 0) return Close();
    // Renewed for each chunk, so a long download may exceed writeTimeout in total as long as every
    // chunk gets through in time.
    Lowest().expires_after(owner_.limits.writeTimeout);
    asio::async_write(stream_, asio::buffer(chunk_.get(), static_cast<size_t>(got)),
                      [self = this->shared_from_this()](error_code ec, size_t n) {
                        if (ec) return self->Close();
                        self->offset_ += n;
                        self->remaining_ -= n;
                        self->WriteFile();
                      });
  }

  void Finish() {
    file_.reset();
    chunk_.reset();
    head_.clear();
    ++served_;
    // Tested before keepAlive_, which Refuse also cleared; the other order would skip the drain.
    if (draining_) return Drain();
    if (!keepAlive_) return Shutdown();
    ReadHead();
  }

  // After refusing a request whose body was not read: read and drop what the client
  // still sends (bounded in bytes and time), so that it can read the answer instead of
  // meeting a reset.
  void Drain() {
    // The deadline is set on the first round only, so a client that sends slowly cannot extend it
    // with each read.
    if (!drainDeadlineSet_) {
      drainDeadlineSet_ = true;
      Lowest().expires_after(kDrainTime);
    }
    if (!chunk_) chunk_.reset(new char[kFileChunk]);
    stream_.async_read_some(asio::buffer(chunk_.get(), kFileChunk),
                            [self = this->shared_from_this()](error_code ec, size_t n) {
                              self->drained_ += n;
                              // The byte limit equals 64 full chunks. The deadline and the
                              // client's own close arrive as ec and end the drain too.
                              if (ec || self->drained_ >= kDrainBytes) return self->Close();
                              self->Drain();
                            });
  }

  void Shutdown() {
    if constexpr (kTls) {
      Lowest().expires_after(kShutdownTime);
      // Sends the TLS closing message and waits for the peer's, within kShutdownTime; the
      // connection is closed whatever the result.
      stream_.async_shutdown([self = this->shared_from_this()](error_code) { self->Close(); });
    } else {
      error_code ignored;
      Lowest().socket().shutdown(tcp::socket::shutdown_send, ignored);
      Close();
    }
  }

  // Starts no new operation, so the session is destroyed once the remaining handlers let go of it.
  // Errors are ignored because the peer may already be gone.
  void Close() {
    error_code ignored;
    Lowest().socket().shutdown(tcp::socket::shutdown_both, ignored);
    Lowest().close();
  }

  HttpListener::Impl& owner_;
  Stream stream_;
  std::string address_;
  beast::flat_buffer buffer_;
  std::optional<http::request_parser<http::string_body>> parser_;
  bool keepAlive_ = true;
  bool draining_ = false;
  bool drainDeadlineSet_ = false;
  size_t drained_ = 0;
  size_t served_ = 0;
  std::string range_;
  std::string head_;
  std::shared_ptr<FileHandle> file_;
  std::unique_ptr<char[]> chunk_;
  uint64_t offset_ = 0, remaining_ = 0;
};

}  // namespace

void HttpListener::Impl::Accept() {
  // Each accepted socket gets its own strand, so the handlers of one connection do not overlap
  // although several threads run ioc, and session fields need no lock.
  acceptor.async_accept(asio::make_strand(ioc), [this](error_code ec, tcp::socket socket) {
    OnAccept(ec, std::move(socket));
  });
}

void HttpListener::Impl::OnAccept(error_code ec, tcp::socket socket) {
  // Closing the acceptor ends the pending accept this way; returning without a new Accept ends the
  // chain.
  if (ec == asio::error::operation_aborted || !acceptor.is_open()) return;
  if (ec) {
    // Out of descriptors or similar: try again shortly instead of spinning.
    retry.emplace(ioc, std::chrono::milliseconds(50));
    retry->async_wait([this](error_code e) {
      if (!e) Accept();
    });
    return;
  }
  error_code endpointError;
  const tcp::endpoint peer = socket.remote_endpoint(endpointError);
  // The peer may have left already; with no address to count, the socket is dropped and the next
  // one awaited.
  if (endpointError) {
    Accept();
    return;
  }
  std::string address = AddressText(peer);
  // A refused client gets no HTTP answer, only a closed socket.
  if (!limiter.Acquire(address)) {
    error_code ignored;
    socket.close(ignored);
  } else {
    error_code ignored;
    // Small answers go out at once instead of waiting to be merged with later data.
    socket.set_option(tcp::no_delay(true), ignored);
    if (tls)
      std::make_shared<Session<beast::ssl_stream<beast::tcp_stream>>>(*this, std::move(socket),
                                                                      std::move(address))
          ->Run();
    else
      std::make_shared<Session<beast::tcp_stream>>(*this, std::move(socket), std::move(address))
          ->Run();
  }
  Accept();
}

HttpListener::HttpListener(HttpLimits limits, std::optional<TlsIdentity> tls,
                           std::function<HttpResponse(HttpRequest&)> handle,
                           std::function<HttpResponse(int status)> failure)
    : impl_(std::make_unique<Impl>(limits, std::move(tls), std::move(handle), std::move(failure))) {
  // Without an identity the TLS context stays unused and sessions run on plain TCP.
  if (!impl_->tls) return;
  SSL_CTX* ssl = impl_->sslContext.native_handle();
  SSL_CTX_set_min_proto_version(ssl, TLS1_2_VERSION);
  SSL_CTX_set_options(ssl, SSL_OP_NO_COMPRESSION | SSL_OP_NO_RENEGOTIATION |
                               SSL_OP_CIPHER_SERVER_PREFERENCE |
                               SSL_OP_NO_SESSION_RESUMPTION_ON_RENEGOTIATION);
  // The chain stops at the first failure. The last step checks that the key belongs to the
  // certificate, so a mismatched pair fails here and not at each handshake.
  const bool ok =
      SSL_CTX_set_cipher_list(ssl, kTls12Ciphers) == 1 &&
      SSL_CTX_use_certificate_chain_file(ssl, impl_->tls->certificateChain.c_str()) == 1 &&
      SSL_CTX_use_PrivateKey_file(ssl, impl_->tls->privateKey.c_str(), SSL_FILETYPE_PEM) == 1 &&
      SSL_CTX_check_private_key(ssl) == 1;
  if (!ok) throw std::runtime_error("TLS set-up failed: certificate or key");
}

HttpListener::~HttpListener() {
  Stop();
}

int HttpListener::Bind(const std::string& host, int port) {
  error_code ec;
  // make_address reads numeric addresses and resolves no names, which is why localhost is
  // translated by hand.
  const asio::ip::address address =
      asio::ip::make_address(host == "localhost" ? "127.0.0.1" : host, ec);
  if (ec) throw std::runtime_error("cannot listen on " + host);
  const tcp::endpoint endpoint(address, static_cast<unsigned short>(port));
  tcp::acceptor& acceptor = impl_->acceptor;
  acceptor.open(endpoint.protocol(), ec);
  // Lets a restarted server bind while old connections on the port still linger. Each later step
  // runs only if ec is clear, so the first error is the one that counts.
  if (!ec) acceptor.set_option(tcp::acceptor::reuse_address(true), ec);
  if (!ec) acceptor.bind(endpoint, ec);
  if (!ec) acceptor.listen(asio::socket_base::max_listen_connections, ec);
  if (ec) {
    error_code ignored;
    acceptor.close(ignored);
    throw std::runtime_error("cannot listen on " + host + ":" + std::to_string(port));
  }
  // Read back from the socket, so that port 0 returns the port the system picked.
  return acceptor.local_endpoint().port();
}

void HttpListener::Start() {
  Impl& impl = *impl_;
  if (impl.started) throw std::logic_error("listener already started");
  impl.started = true;
  // Must come before the threads: ioc.run returns at once when there is no work, and the pending
  // accept is that work.
  impl.Accept();
  // A configured count of 0 still gives one thread.
  for (size_t i = 0; i < std::max<size_t>(1, impl.limits.threads); ++i)
    impl.threads.emplace_back([&impl] { impl.ioc.run(); });
}

void HttpListener::Stop() {
  Impl& impl = *impl_;
  // Makes a second call harmless, such as the destructor's after an explicit Stop.
  if (impl.stopped) return;
  impl.stopped = true;
  asio::post(impl.ioc, [&impl] {
    error_code ignored;
    impl.acceptor.close(ignored);
  });
  // Threads leave run after the handler they are in, and handlers still queued do not run. Since
  // the threads are joined next, Stop must not be called from a request handler, which would wait
  // for its own thread.
  impl.ioc.stop();
  for (std::thread& t : impl.threads) t.join();
  impl.threads.clear();
}

size_t HttpListener::OpenConnections() const {
  return impl_->limiter.Open();
}

}  // namespace Orvanta::Server
