// The service's TLS identity: a local CA and a server certificate made on first start,
// reused afterwards, repaired when broken; clients that trust the CA connect, others
// are refused.
#include <gtest/gtest.h>
#include <httplib.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <random>

#include "server/study_server.h"
#include "server/test/raw_client.h"
#include "server/tls/certificate_authority.h"

namespace Orvanta::Server {
namespace {

namespace fs = std::filesystem;

// Reads the bytes unchanged, so two reads can be compared to tell whether a file was rewritten.
std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Parses just the first certificate in the file. The server file holds the server certificate
// followed by the CA, so this yields the server's own. The caller owns the result and must call
// X509_free on it.
X509* Cert(const fs::path& path) {
  BIO* bio = BIO_new_file(path.c_str(), "r");
  X509* cert = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr);
  BIO_free(bio);
  return cert;
}

// Gives each test its own directory name, built from the process id and a random number, so
// parallel runs do not share keys. SetUp picks the path without creating anything, which lets the
// tests cover a first start; TearDown removes whatever was written there.
class Tls : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device random;
    dir_ = fs::temp_directory_path() /
           ("orvanta-tls-test-" + std::to_string(::getpid()) + "-" + std::to_string(random()));
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

TEST_F(Tls, CreatesACaAndAServerCertificateForLoopback) {
  const TlsFiles files = CertificateAuthority::Ensure(dir_);
  for (const fs::path& key : {dir_ / "ca.key", files.serverKey}) {
    struct stat info {};
    ASSERT_EQ(::stat(key.c_str(), &info), 0);
    // The mask drops the file type bits from st_mode and keeps the permissions, so 0600 means that
    // just the owner can read or write the key.
    EXPECT_EQ(info.st_mode & 0777, 0600u) << key;
  }
  X509* ca = Cert(files.caCertificate);
  X509* server = Cert(files.serverCertificate);
  ASSERT_TRUE(ca && server);
  // X509_check_ca has several non-zero results for certificates that might pass as a CA; exactly 1
  // means a v3 certificate whose basic constraints say so.
  EXPECT_EQ(X509_check_ca(ca), 1);
  EXPECT_NE(X509_check_ca(server), 1);
  EXPECT_EQ(X509_check_ip_asc(server, "127.0.0.1", 0), 1);
  EXPECT_EQ(X509_check_host(server, "localhost", 0, 0, nullptr), 1);
  EXPECT_NE(X509_check_host(server, "example.com", 0, 0, nullptr), 1);
  EXPECT_NE(X509_check_ip_asc(server, "10.0.0.1", 0), 1);
  // The chain verifies against the CA alone.
  X509_STORE* store = X509_STORE_new();
  // The store takes its own reference, which is why ca is still freed separately below.
  X509_STORE_add_cert(store, ca);
  X509_STORE_CTX* ctx = X509_STORE_CTX_new();
  X509_STORE_CTX_init(ctx, store, server, nullptr);
  // With this purpose set, verification also checks that the certificate's key usages allow it to
  // act as a TLS server.
  X509_STORE_CTX_set_purpose(ctx, X509_PURPOSE_SSL_SERVER);
  EXPECT_EQ(X509_verify_cert(ctx), 1)
      << X509_verify_cert_error_string(X509_STORE_CTX_get_error(ctx));
  X509_STORE_CTX_free(ctx);
  X509_STORE_free(store);
  X509_free(ca);
  X509_free(server);
}

// The steps build on each other: each one damages or extends the files left by the step before,
// then compares them with the first contents.
TEST_F(Tls, ReusesWhatIsThereAndRepairsWhatIsBroken) {
  const TlsFiles files = CertificateAuthority::Ensure(dir_);
  const std::string ca = Read(files.caCertificate), server = Read(files.serverCertificate);
  CertificateAuthority::Ensure(dir_);
  EXPECT_EQ(Read(files.caCertificate), ca);
  EXPECT_EQ(Read(files.serverCertificate), server);

  // The temporary stream closes at the end of this statement, so the garbage is on disk before
  // Ensure reads the file.
  std::ofstream(files.serverCertificate) << "garbage";
  CertificateAuthority::Ensure(dir_);
  EXPECT_EQ(Read(files.caCertificate), ca) << "a broken server certificate keeps the CA";
  EXPECT_NE(Read(files.serverCertificate), server);

  CertificateAuthority::Ensure(dir_, {"10.1.2.3"});  // a new listen address: reissued
  X509* reissued = Cert(files.serverCertificate);
  EXPECT_EQ(X509_check_ip_asc(reissued, "10.1.2.3", 0), 1);
  X509_free(reissued);
  EXPECT_EQ(Read(files.caCertificate), ca);

  fs::remove(dir_ / "ca.key");
  CertificateAuthority::Ensure(dir_);
  EXPECT_NE(Read(files.caCertificate), ca) << "a CA without its key is replaced";
}

TEST_F(Tls, OnlyClientsThatTrustTheCaConnect) {
  ServerSettings settings;
  settings.dataDir = dir_;
  // Port 0 lets the system choose a free port; the clients below ask the running server which one
  // it got.
  settings.port = 0;
  settings.passwordCost = PasswordCost::Minimum();
  StudyServer server(settings);
  server.Start();
  for (const char* host : {"127.0.0.1", "localhost"}) {
    httplib::SSLClient trusting(host, server.Port());
    trusting.set_ca_cert_path(server.CaCertificate().c_str());
    trusting.enable_server_certificate_verification(true);
    const auto ok = trusting.Get("/api/PrivacyPolicy");
    ASSERT_TRUE(ok) << host << " " << httplib::to_string(ok.error());
    EXPECT_EQ(ok->status, 200);
  }
  // This client is never given the service's CA, so the handshake must fail at certificate
  // verification and not for some other reason, which the exact error code below confirms.
  httplib::SSLClient stranger("127.0.0.1", server.Port());
  stranger.enable_server_certificate_verification(true);
  const auto refused = stranger.Get("/api/PrivacyPolicy");
  EXPECT_FALSE(refused);
  EXPECT_EQ(refused.error(), httplib::Error::SSLServerVerification);
  httplib::Client plain("127.0.0.1", server.Port());
  const auto noTls = plain.Get("/api/PrivacyPolicy");
  // Either outcome counts as refusal: no response at all, or one with a status other than 200.
  EXPECT_TRUE(!noTls || noTls->status != 200) << "plain HTTP is not served on the TLS port";
  server.Stop();
}

TEST_F(Tls, PlainHttpOnlyOnLoopback) {
  ServerSettings settings;
  settings.dataDir = dir_;
  settings.tls = false;
  settings.host = "0.0.0.0";
  // The constructor itself must refuse plain HTTP on a wildcard address, before Start is reached.
  EXPECT_THROW(StudyServer{settings}, std::runtime_error);
  settings.host = "127.0.0.1";
  settings.port = 0;
  settings.passwordCost = PasswordCost::Minimum();
  StudyServer server(settings);
  server.Start();
  // rfind with position 0 can match just at the start, so this is a prefix test that leaves the
  // chosen port open.
  EXPECT_EQ(server.BaseUrl().rfind("http://127.0.0.1:", 0), 0u);
  EXPECT_TRUE(server.CaCertificate().empty());
  httplib::Client plain("127.0.0.1", server.Port());
  const auto r = plain.Get("/api/PrivacyPolicy");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 200);
  server.Stop();
}

TEST_F(Tls, OffersOnlyAeadSuites) {
  ServerSettings settings;
  settings.dataDir = dir_;
  settings.port = 0;
  settings.passwordCost = PasswordCost::Minimum();
  StudyServer server(settings);
  server.Start();
  // Builds a new client for each attempt, so one refused handshake cannot affect the next.
  auto handshake = [&](const char* ciphers, int maxVersion) {
    Testing::RawClient client(server.Port());
    return client.Handshake(server.CaCertificate(), ciphers, maxVersion);
  };
  // The cap at TLS 1.2 matters: TLS 1.3 chooses its suites separately from this kind of list and
  // could otherwise connect anyway. The last three names use RSA key exchange, which the server's
  // P-256 key cannot serve in any case.
  for (const char* cbc :
       {"ECDHE-ECDSA-AES256-SHA384", "ECDHE-ECDSA-AES128-SHA256", "ECDHE-ECDSA-AES256-SHA",
        "ECDHE-ECDSA-AES128-SHA", "AES128-SHA256", "AES256-SHA", "AES128-SHA"})
    EXPECT_FALSE(handshake(cbc, TLS1_2_VERSION)) << cbc;
  for (const char* aead : {"ECDHE-ECDSA-AES128-GCM-SHA256", "ECDHE-ECDSA-AES256-GCM-SHA384",
                           "ECDHE-ECDSA-CHACHA20-POLY1305"})
    EXPECT_TRUE(handshake(aead, TLS1_2_VERSION)) << aead;
  EXPECT_TRUE(handshake(nullptr, 0)) << "TLS 1.3";
  EXPECT_FALSE(handshake(nullptr, TLS1_1_VERSION));
  server.Stop();
}

}  // namespace
}  // namespace Orvanta::Server
