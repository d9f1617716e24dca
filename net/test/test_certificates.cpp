/*
 * Builds a small certificate set in a directory: two self-signed CAs and three leaf certificates
 * signed by them. The constructor makes each CA in memory first, because the leaves need its
 * certificate and key for issuer name, key identifier and signature. Each leaf gets its own key
 * and is written as a PEM pair whose paths end up in the public fields. A null or failed result
 * passed to Check becomes a std::runtime_error that leaves the constructor, so a fully built
 * object has its files on disk.
 */
#include "net/test/test_certificates.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <memory>
#include <stdexcept>

namespace Orvanta::Testing {
namespace {

struct KeyFree {
  void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct CertFree {
  void operator()(X509* x) const { X509_free(x); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;
using Cert = std::unique_ptr<X509, CertFree>;

void Check(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(std::string("test certificate: ") + what);
}

Key NewKey() {
  Key key(EVP_EC_gen("P-256"));
  Check(key != nullptr, "key generation");
  return key;
}

// The value uses OpenSSL's configuration syntax, such as "critical,CA:TRUE". X509_add_ext stores a
// copy, so the extension made here is still freed by this function.
void AddExtension(X509* cert, X509V3_CTX* ctx, int nid, const char* value) {
  X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, ctx, nid, value);
  Check(ext != nullptr, "extension");
  Check(X509_add_ext(cert, ext, -1) == 1, "add extension");
  X509_EXTENSION_free(ext);
}

// Self-signed when `issuer` is null.
Cert NewCertificate(EVP_PKEY* key, const char* commonName, X509* issuer, EVP_PKEY* issuerKey,
                    const char* subjectAltName) {
  // Counts through the whole process, so certificates of one issuer name get different serial
  // numbers even when several sets are made.
  static long serial = 1;
  Cert cert(X509_new());
  Check(cert != nullptr, "new certificate");
  // X.509 versions count from zero: 2 means version 3, which extensions require.
  X509_set_version(cert.get(), 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), serial++);
  // Valid from an hour ago, so a slightly different clock does not reject the certificate, until
  // two days from now (2 * 86400 seconds).
  X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
  X509_gmtime_adj(X509_getm_notAfter(cert.get()), 2 * 86400);
  X509_set_pubkey(cert.get(), key);
  X509_NAME* name = X509_get_subject_name(cert.get());
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>(commonName), -1, -1, 0);
  // When self-signed, the issuer is the certificate's own subject, so the common name has to be in
  // place before this call.
  X509_set_issuer_name(cert.get(), issuer ? X509_get_subject_name(issuer) : name);

  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  // The context tells OpenSSL whose keys the identifier extensions refer to. "hash" is computed
  // from the subject's public key, so X509_set_pubkey must come earlier; "keyid:always" takes the
  // issuer's subject key identifier, which each CA received when it was made here.
  X509V3_set_ctx(&ctx, issuer ? issuer : cert.get(), cert.get(), nullptr, nullptr, 0);
  AddExtension(cert.get(), &ctx, NID_subject_key_identifier, "hash");
  if (issuer == nullptr) {
    AddExtension(cert.get(), &ctx, NID_basic_constraints, "critical,CA:TRUE");
    AddExtension(cert.get(), &ctx, NID_key_usage, "critical,keyCertSign,cRLSign");
  } else {
    AddExtension(cert.get(), &ctx, NID_authority_key_identifier, "keyid:always");
    AddExtension(cert.get(), &ctx, NID_basic_constraints, "critical,CA:FALSE");
    AddExtension(cert.get(), &ctx, NID_key_usage, "critical,digitalSignature");
    AddExtension(cert.get(), &ctx, NID_ext_key_usage, "serverAuth");
    AddExtension(cert.get(), &ctx, NID_subject_alt_name, subjectAltName);
  }
  // Signing comes last because the signature covers all the fields and extensions above. X509_sign
  // returns the signature length, hence the test for more than 0.
  Check(X509_sign(cert.get(), issuerKey ? issuerKey : key, EVP_sha256()) > 0, "signing");
  return cert;
}

void WriteCertificate(const std::string& path, X509* cert) {
  FILE* f = std::fopen(path.c_str(), "wb");
  Check(f != nullptr, "open certificate file");
  // The result is kept until the file is closed, so a failed write does not leave it open when
  // Check throws.
  const bool ok = PEM_write_X509(f, cert) == 1;
  std::fclose(f);
  Check(ok, "write certificate");
}

void WriteKey(const std::string& path, EVP_PKEY* key) {
  FILE* f = std::fopen(path.c_str(), "wb");
  Check(f != nullptr, "open key file");
  // With no cipher and no passphrase the key is written as unencrypted PEM, so it loads without a
  // password prompt.
  const bool ok = PEM_write_PrivateKey(f, key, nullptr, nullptr, 0, nullptr, nullptr) == 1;
  std::fclose(f);
  Check(ok, "write key");
}

CertificatePair WriteLeaf(const std::string& directory, const std::string& name,
                          const char* commonName, const char* subjectAltName, X509* ca,
                          EVP_PKEY* caKey) {
  Key key = NewKey();
  Cert cert = NewCertificate(key.get(), commonName, ca, caKey, subjectAltName);
  CertificatePair pair{directory + "/" + name + ".pem", directory + "/" + name + ".key"};
  WriteCertificate(pair.certificate, cert.get());
  WriteKey(pair.key, key.get());
  return pair;
}

}  // namespace

TestCertificates::TestCertificates(const std::string& directory) {
  Key caKey = NewKey();
  Cert ca = NewCertificate(caKey.get(), "Orvanta Test CA", nullptr, nullptr, nullptr);
  trustedCa = directory + "/ca.pem";
  WriteCertificate(trustedCa, ca.get());

  // This CA signs a leaf but is not written to the directory.
  Key unknownKey = NewKey();
  Cert unknown = NewCertificate(unknownKey.get(), "Unknown Test CA", nullptr, nullptr, nullptr);

  loopback = WriteLeaf(directory, "loopback", "127.0.0.1", "IP:127.0.0.1,DNS:localhost", ca.get(),
                       caKey.get());
  otherHost = WriteLeaf(directory, "other-host", "other.invalid", "DNS:other.invalid", ca.get(),
                        caKey.get());
  // Same names as the loopback leaf, so a rejection comes from the issuer and not from the host
  // name.
  untrusted = WriteLeaf(directory, "untrusted", "127.0.0.1", "IP:127.0.0.1,DNS:localhost",
                        unknown.get(), unknownKey.get());
}

}  // namespace Orvanta::Testing
