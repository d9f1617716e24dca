#pragma once
// --demo: two demo accounts, the departments, the default formulas of every
// calculation type, and studies of every kind the app shows, with model files and
// cover images made by our own geometry code. Each part is seeded once per data
// directory; later starts keep what users changed.
#include <string>
#include <vector>

#include "server/server_context.h"

namespace Orvanta::Server {

struct DemoAccount {
  std::string id, phone, name, password;
};

struct DemoOptions {
  std::string password = "demo1234";
  bool large = true;  // the study of about 2M triangles
  int threads = 4;
  float coarsen = 1;  // > 1: rougher meshes, seeded quickly (tests)
  bool verbose = true;
};

class DemoSeeder {
 public:
  DemoSeeder(ServerContext& context, DemoOptions options);
  // Seeds what is missing and returns the demo accounts.
  std::vector<DemoAccount> Seed();

  // Departments and default formulas exist in every data directory, demo or not.
  static void SeedReferenceData(ServerContext& context);

 private:
  ServerContext& ctx_;
  DemoOptions options_;
};

}  // namespace Orvanta::Server
