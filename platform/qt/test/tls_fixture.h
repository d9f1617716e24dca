/*
 * Makes throwaway certificates by running openssl in a temporary directory and serves a fixed set
 * of routes from a background thread. Both classes do their work in the constructor and throw when
 * it fails, so a test that gets an object can use it at once. The paths from Cert and Key go into
 * the TestServer constructor, and Port tells where to connect. Handlers write to the ServerLog off
 * the test's thread, so its vectors have to be read under its mutex.
 */
#pragma once
// Certificates made for the test (openssl command line into a temporary directory) and
// loopback HTTP(S) servers on cpp-httplib, run on their own thread.
#include <httplib.h>

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <atomic>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace Orvanta::Platform::Testing {

// The files are removed with the object, so it must outlive whatever still has to read a path it
// gave out.
class TestCertificates {
 public:
  TestCertificates() {
    if (!dir_.isValid()) throw std::runtime_error("no temporary directory");
    // The authorities come first: MakeLeaf signs with the .pem and .key files that MakeCa leaves
    // behind.
    MakeCa("ca", "Orvanta Test CA");
    MakeCa("rogue-ca", "Rogue Test CA");
    MakeLeaf("server", "ca", "127.0.0.1", "IP:127.0.0.1,DNS:localhost");
    // Each of the next two breaks one check only: "other" has the good issuer but the wrong host,
    // "rogue" the right host but an issuer outside "ca".
    MakeLeaf("other", "ca", "other.invalid", "DNS:other.invalid");
    MakeLeaf("rogue", "rogue-ca", "127.0.0.1", "IP:127.0.0.1,DNS:localhost");
  }

  std::string Path(const std::string& file) const {
    return QDir(dir_.path()).filePath(QString::fromStdString(file)).toStdString();
  }
  std::string Cert(const std::string& name) const { return Path(name + ".pem"); }
  std::string Key(const std::string& name) const { return Path(name + ".key"); }

 private:
  void Run(const QStringList& args) {
    QProcess p;
    p.setWorkingDirectory(dir_.path());
    p.start(QStringLiteral("openssl"), args);
    // waitForFinished is false both when openssl could not start and when 30 s ran out; the exit
    // code means something only after a normal exit.
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
      throw std::runtime_error("openssl failed: " + args.join(' ').toStdString() + "\n" +
                               p.readAllStandardError().toStdString());
    }
  }

  void MakeCa(const QString& name, const QString& cn) {
    Run({"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
         "-keyout", name + ".key", "-out", name + ".pem", "-days", "2", "-subj", "/CN=" + cn,
         "-addext", "basicConstraints=critical,CA:TRUE", "-addext",
         "keyUsage=critical,keyCertSign,cRLSign"});
  }

  void MakeLeaf(const QString& name, const QString& ca, const QString& cn, const QString& san) {
    Run({"req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout",
         name + ".key", "-out", name + ".csr", "-subj", "/CN=" + cn});
    // The extensions go in at signing, because openssl x509 -req does not take them over from the
    // request by default.
    QFile ext(QDir(dir_.path()).filePath(name + ".ext"));
    if (!ext.open(QIODevice::WriteOnly)) throw std::runtime_error("cannot write extensions");
    ext.write(("subjectAltName=" + san +
               "\nbasicConstraints=CA:FALSE\nkeyUsage=critical,digitalSignature\n"
               "extendedKeyUsage=serverAuth\n")
                  .toUtf8());
    ext.close();
    Run({"x509", "-req", "-in", name + ".csr", "-CA", ca + ".pem", "-CAkey", ca + ".key",
         "-CAcreateserial", "-out", name + ".pem", "-days", "2", "-extfile", name + ".ext"});
  }

  QTemporaryDir dir_;
};

// What reached the handlers.
struct ServerLog {
  std::mutex mutex;
  std::atomic<int> hits{0};
  std::vector<std::string> bodies;
  std::vector<std::string> contentTypes;
  std::vector<std::string> methods;

  // Entry i of the three vectors belongs to one request. hits goes up last, so a test that polls
  // it without the lock finds the entry already stored.
  void Record(const httplib::Request& req) {
    std::lock_guard lock(mutex);
    bodies.push_back(req.body);
    contentTypes.push_back(req.get_header_value("Content-Type"));
    methods.push_back(req.method);
    ++hits;
  }
};

// A loopback server, HTTPS when given a certificate, plain HTTP otherwise.
class TestServer {
 public:
  TestServer(const std::string& cert, const std::string& key) {
    server_ = std::make_unique<httplib::SSLServer>(cert.c_str(), key.c_str());
    Start();
  }
  TestServer() {
    server_ = std::make_unique<httplib::Server>();
    Start();
  }
  ~TestServer() {
    // Set before stop and join, or a request held by "/slow" could keep the join waiting for up to
    // 5 s.
    release_ = true;
    server_->stop();
    if (thread_.joinable()) thread_.join();
  }
  TestServer(const TestServer&) = delete;
  TestServer& operator=(const TestServer&) = delete;

  int Port() const { return port_; }
  httplib::Server& Raw() { return *server_; }
  ServerLog& Log() { return log_; }
  // Lets a request held by "/slow" answer.
  void Release() { release_ = true; }

 private:
  void Start() {
    if (!server_->is_valid())
      throw std::runtime_error("test server could not load its certificate");
    server_->set_keep_alive_max_count(4);
    server_->set_read_timeout(5, 0);
    server_->set_write_timeout(5, 0);
    server_->Get("/hello", [this](const httplib::Request& req, httplib::Response& res) {
      log_.Record(req);
      res.set_header("X-Echo", req.get_header_value("X-Test"));
      res.set_content("你好, world", "text/plain; charset=utf-8");
    });
    auto echo = [this](const httplib::Request& req, httplib::Response& res) {
      log_.Record(req);
      res.set_content(req.method + " " + req.body, "text/plain");
    };
    server_->Post("/echo", echo);
    server_->Delete("/echo", echo);
    server_->Get("/missing", [this](const httplib::Request& req, httplib::Response& res) {
      log_.Record(req);
      res.status = 404;
      res.set_content(R"({"code":404,"message":"not here"})", "application/json");
    });
    server_->Get("/big", [this](const httplib::Request& req, httplib::Response& res) {
      log_.Record(req);
      res.set_content(std::string(256 * 1024, 'b'), "application/octet-stream");
    });
    server_->Get("/slow", [this](const httplib::Request& req, httplib::Response& res) {
      log_.Record(req);
      // Gives up after 500 × 10 ms = 5 s. release_ is not reset, so after Release later requests
      // answer at once.
      for (int i = 0; i < 500 && !release_; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      res.set_content("late", "text/plain");
    });
    server_->Get("/redirect-same", [this](const httplib::Request& req, httplib::Response& res) {
      log_.Record(req);
      res.set_redirect("/hello");
    });
    server_->Get("/redirect-to", [this](const httplib::Request& req, httplib::Response& res) {
      log_.Record(req);
      res.set_redirect(req.get_param_value("target"));
    });
    // Binding here, not in the thread, makes port_ final before the constructor returns.
    port_ = server_->bind_to_any_port("127.0.0.1");
    if (port_ <= 0) throw std::runtime_error("test server could not bind");
    // Started after the last check that throws: destroying a thread that was not joined would end
    // the process.
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    // Waits up to 500 × 2 ms = 1 s for the loop, since a stop() sent before it runs could be lost
    // and leave the destructor in join.
    for (int i = 0; i < 500 && !server_->is_running(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }

  std::unique_ptr<httplib::Server> server_;
  std::thread thread_;
  int port_ = 0;
  std::atomic<bool> release_{false};
  ServerLog log_;
};

}  // namespace Orvanta::Platform::Testing
