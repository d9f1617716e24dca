#pragma once
// Certificates made for a test run with OpenSSL: a trusted CA and leaves for loopback,
// for another host name, and one from a CA nobody trusts. PEM files in `directory`.
#include <string>

namespace Orvanta::Testing {

struct CertificatePair {
  std::string certificate;  // PEM file paths
  std::string key;
};

struct TestCertificates {
  explicit TestCertificates(const std::string& directory);

  std::string trustedCa;      // the CA to trust through the client's CA setting
  CertificatePair loopback;   // by the trusted CA for 127.0.0.1 and localhost
  CertificatePair otherHost;  // by the trusted CA for other.invalid only
  CertificatePair untrusted;  // for 127.0.0.1 and localhost by an unknown CA
};

}  // namespace Orvanta::Testing
