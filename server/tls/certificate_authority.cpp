/*
 * Keeps a local CA and a server certificate on disk, and replaces just the parts that can no
 * longer be used. Ensure reads both key and certificate pairs, tests them, and builds new ones
 * through NewKey and NewCertificate where a test fails. The CA is settled first because the server
 * certificate is checked against it and signed with its key. The read helpers turn missing or
 * unreadable files into null pointers, which lead to a new pair, while failures in creating
 * something go through Fail as exceptions. OpenSSL's error queue is shared state, so it is cleared
 * after expected failures.
 */
#include "server/tls/certificate_authority.h"

#include <fcntl.h>
#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/ec.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "server/storage/file_util.h"

namespace Orvanta::Server {
namespace {

namespace fs = std::filesystem;

// One set of overloads serves each OpenSSL type used here, so the handles are released on early
// exits and when Fail throws.
struct Deleter {
  void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); }
  void operator()(X509* p) const { X509_free(p); }
  void operator()(BIO* p) const { BIO_free(p); }
  void operator()(BIGNUM* p) const { BN_free(p); }
  void operator()(X509_EXTENSION* p) const { X509_EXTENSION_free(p); }
};
using KeyPtr = std::unique_ptr<EVP_PKEY, Deleter>;
using CertPtr = std::unique_ptr<X509, Deleter>;
using BioPtr = std::unique_ptr<BIO, Deleter>;

constexpr long kCaDays = 3650;
constexpr long kServerDays = 397;
// Renewal happens inside Ensure, not on a timer. A server certificate issued for 397 days is
// replaced by the first call made after about day 367.
constexpr long kRenewBeforeSeconds = 30L * 24 * 3600;

// Reports the oldest queued OpenSSL error, if there is one, then empties the queue so that a later
// failure is not described with this one's cause.
[[noreturn]] void Fail(const std::string& what) {
  const unsigned long code = ERR_get_error();
  std::string text = "TLS set-up failed: " + what;
  if (code != 0) {
    char buffer[256];
    ERR_error_string_n(code, buffer, sizeof buffer);
    text += " (";
    text += buffer;
    text += ")";
  }
  ERR_clear_error();
  throw std::runtime_error(text);
}

KeyPtr NewKey() {
  KeyPtr key(EVP_EC_gen("P-256"));
  if (!key) Fail("key generation");
  return key;
}

void AddExtension(X509* cert, X509V3_CTX* ctx, int nid, const std::string& value) {
  std::unique_ptr<X509_EXTENSION, Deleter> ext(
      X509V3_EXT_nconf_nid(nullptr, ctx, nid, value.c_str()));
  // X509_add_ext stores a copy, so ext keeps ownership of its own object and frees it; -1 appends
  // at the end.
  if (!ext || X509_add_ext(cert, ext.get(), -1) != 1) Fail("certificate extension");
}

bool IsIpLiteral(const std::string& host) {
  return host.find_first_not_of("0123456789.") == std::string::npos ||
         host.find(':') != std::string::npos;
}

// A null issuer makes a self-signed certificate: the new certificate then stands in as its own
// issuer, and issuerKey must be the private half of subjectKey. The hosts are used for server
// certificates and ignored for a CA.
CertPtr NewCertificate(EVP_PKEY* subjectKey, const std::string& commonName, long days, X509* issuer,
                       EVP_PKEY* issuerKey, bool isCa, const std::vector<std::string>& hosts) {
  CertPtr cert(X509_new());
  // The version field counts from zero, so 2 means X.509 v3, the version that allows extensions.
  if (!cert || X509_set_version(cert.get(), 2) != 1) Fail("certificate");
  std::unique_ptr<BIGNUM, Deleter> serial(BN_new());
  // At most 127 random bits fit in 16 bytes with the sign bit clear, so the serial is not negative
  // and is very unlikely to repeat.
  if (!serial || BN_rand(serial.get(), 127, BN_RAND_TOP_ANY, BN_RAND_BOTTOM_ANY) != 1 ||
      BN_to_ASN1_INTEGER(serial.get(), X509_get_serialNumber(cert.get())) == nullptr)
    Fail("serial number");
  // Starting an hour in the past lets clients whose clocks run slightly behind accept a
  // certificate that was just made.
  X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
  X509_gmtime_adj(X509_getm_notAfter(cert.get()), days * 24 * 3600);
  X509_NAME* name = X509_get_subject_name(cert.get());
  X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>("Orvanta"), -1, -1, 0);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>(commonName.c_str()), -1, -1, 0);
  X509* issuerCert = issuer != nullptr ? issuer : cert.get();
  if (X509_set_issuer_name(cert.get(), X509_get_subject_name(issuerCert)) != 1 ||
      X509_set_pubkey(cert.get(), subjectKey) != 1)
    Fail("certificate names");

  X509V3_CTX ctx;
  X509V3_set_ctx(&ctx, issuerCert, cert.get(), nullptr, nullptr, 0);
  if (isCa) {
    // pathlen:0 lets this CA sign server certificates but no further CAs below it.
    AddExtension(cert.get(), &ctx, NID_basic_constraints, "critical,CA:TRUE,pathlen:0");
    AddExtension(cert.get(), &ctx, NID_key_usage, "critical,keyCertSign,cRLSign");
    AddExtension(cert.get(), &ctx, NID_subject_key_identifier, "hash");
  } else {
    AddExtension(cert.get(), &ctx, NID_basic_constraints, "critical,CA:FALSE");
    AddExtension(cert.get(), &ctx, NID_key_usage, "critical,digitalSignature,keyAgreement");
    AddExtension(cert.get(), &ctx, NID_ext_key_usage, "serverAuth");
    AddExtension(cert.get(), &ctx, NID_subject_key_identifier, "hash");
    // Copies the issuer's subject key identifier, which exists because the CA branch adds one.
    // "hash" in turn is computed from the public key, so X509_set_pubkey has to come before the
    // extensions.
    AddExtension(cert.get(), &ctx, NID_authority_key_identifier, "keyid:always");
    std::string san;
    for (const std::string& host : hosts) {
      if (!san.empty()) san += ",";
      san += (IsIpLiteral(host) ? "IP:" : "DNS:") + host;
    }
    AddExtension(cert.get(), &ctx, NID_subject_alt_name, san);
  }
  // Signing comes last because the signature covers the names, dates, key and extensions set
  // above.
  if (X509_sign(cert.get(), issuerKey, EVP_sha256()) == 0) Fail("signing");
  return cert;
}

// Writes the key unencrypted, so its protection rests on the file mode that Ensure passes. The
// text is copied out before the memory BIO that owns it is freed.
std::string KeyPem(EVP_PKEY* key) {
  BioPtr bio(BIO_new(BIO_s_mem()));
  if (!bio || PEM_write_bio_PrivateKey(bio.get(), key, nullptr, nullptr, 0, nullptr, nullptr) != 1)
    Fail("key encoding");
  char* data = nullptr;
  const long size = BIO_get_mem_data(bio.get(), &data);
  return std::string(data, static_cast<size_t>(size));
}

std::string CertPem(X509* cert) {
  BioPtr bio(BIO_new(BIO_s_mem()));
  if (!bio || PEM_write_bio_X509(bio.get(), cert) != 1) Fail("certificate encoding");
  char* data = nullptr;
  const long size = BIO_get_mem_data(bio.get(), &data);
  return std::string(data, static_cast<size_t>(size));
}

// Gives null for a missing file as well as for one that does not parse; Ensure treats both as a
// reason to make a new key.
KeyPtr ReadKey(const fs::path& path) {
  BioPtr bio(BIO_new_file(path.c_str(), "r"));
  if (!bio) {
    ERR_clear_error();
    return nullptr;
  }
  KeyPtr key(PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr));
  ERR_clear_error();
  return key;
}

CertPtr ReadCert(const fs::path& path) {
  BioPtr bio(BIO_new_file(path.c_str(), "r"));
  if (!bio) {
    ERR_clear_error();
    return nullptr;
  }
  CertPtr cert(PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr));
  ERR_clear_error();
  return cert;
}

bool ValidLongEnough(X509* cert) {
  time_t limit = time(nullptr) + kRenewBeforeSeconds;
  // X509_cmp_time returns 0 when it cannot read the date, so requiring a positive result also
  // rejects a malformed expiry.
  return X509_cmp_time(X509_get0_notAfter(cert), &limit) > 0;
}

bool Covers(X509* cert, const std::string& host) {
  const int result = IsIpLiteral(host)
                         ? X509_check_ip_asc(cert, host.c_str(), 0)
                         : X509_check_host(cert, host.c_str(), host.size(), 0, nullptr);
  // The OpenSSL checks return 0 for no match and negative values for errors; neither may count as
  // covered.
  return result == 1;
}

}  // namespace

TlsFiles CertificateAuthority::Ensure(const fs::path& directory,
                                      const std::vector<std::string>& extraHosts) {
  EnsurePrivateDirectory(directory);
  const TlsFiles files{directory / "ca.pem", directory / "server.pem", directory / "server.key"};
  const fs::path caKeyPath = directory / "ca.key";

  std::vector<std::string> hosts{"127.0.0.1", "localhost", "::1"};
  for (const std::string& host : extraHosts) {
    // Wildcard listen addresses name no host that a client could verify, so they are left out of
    // the certificate.
    if (host.empty() || host == "0.0.0.0" || host == "::") continue;
    bool known = false;
    for (const std::string& h : hosts) known = known || h == host;
    if (!known) hosts.push_back(host);
  }

  KeyPtr caKey = ReadKey(caKeyPath);
  CertPtr caCert = ReadCert(files.caCertificate);
  // The null checks come first, so the OpenSSL calls run just when both files were read.
  bool caUsable = caKey && caCert && X509_check_private_key(caCert.get(), caKey.get()) == 1 &&
                  X509_check_ca(caCert.get()) == 1 && ValidLongEnough(caCert.get());
  ERR_clear_error();
  // caUsable stays false after the CA is replaced. That forces the server certificate below to be
  // reissued too, since the old one was signed by the previous key.
  if (!caUsable) {
    caKey = NewKey();
    caCert =
        NewCertificate(caKey.get(), "Orvanta Local CA", kCaDays, nullptr, caKey.get(), true, {});
    // If the process stops between these two writes, the key and certificate on disk do not match,
    // and the next call replaces both.
    WriteFileAtomically(caKeyPath, KeyPem(caKey.get()), 0600);
    WriteFileAtomically(files.caCertificate, CertPem(caCert.get()), 0644);
  }

  KeyPtr serverKey = ReadKey(files.serverKey);
  CertPtr serverCert = ReadCert(files.serverCertificate);
  bool serverUsable = caUsable && serverKey && serverCert &&
                      X509_check_private_key(serverCert.get(), serverKey.get()) == 1 &&
                      X509_verify(serverCert.get(), X509_get0_pubkey(caCert.get())) == 1 &&
                      ValidLongEnough(serverCert.get());
  // Short-circuiting keeps Covers from being called with a null certificate; one uncovered host is
  // enough to reissue.
  for (const std::string& host : hosts)
    serverUsable = serverUsable && Covers(serverCert.get(), host);
  ERR_clear_error();
  if (!serverUsable) {
    serverKey = NewKey();
    serverCert = NewCertificate(serverKey.get(), "localhost", kServerDays, caCert.get(),
                                caKey.get(), false, hosts);
    WriteFileAtomically(files.serverKey, KeyPem(serverKey.get()), 0600);
    // The server certificate comes first and its issuer second, the order in which TLS servers
    // load a chain file.
    WriteFileAtomically(files.serverCertificate, CertPem(serverCert.get()) + CertPem(caCert.get()),
                        0644);
  }
  return files;
}

}  // namespace Orvanta::Server
