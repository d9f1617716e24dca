#pragma once
// The service's own TLS identity: a local CA and a server certificate signed by it,
// created on first start in the data directory and reused afterwards. The app trusts
// the CA certificate through its CA setting.
#include <filesystem>
#include <string>
#include <vector>

namespace Orvanta::Server {

struct TlsFiles {
  std::filesystem::path caCertificate;      // PEM, public: this is what clients trust
  std::filesystem::path serverCertificate;  // PEM: server certificate followed by the CA
  std::filesystem::path serverKey;          // PEM, mode 0600
};

class CertificateAuthority {
 public:
  // Makes sure `directory` holds a usable CA and a server certificate valid for
  // 127.0.0.1, localhost and every name in `extraHosts` (IP literals or DNS names).
  // A missing or broken CA is created anew (and then the server certificate too); a
  // server certificate that is missing, not signed by the CA, expiring within 30 days
  // or not covering a host is reissued. Keys are written with mode 0600.
  // Throws std::runtime_error on failure.
  static TlsFiles Ensure(const std::filesystem::path& directory,
                         const std::vector<std::string>& extraHosts = {});
};

}  // namespace Orvanta::Server
