// The user's profile and password, feedback, departments and the privacy policy.
#include "net/records/model_info.h"
#include "server/api/input.h"
#include "server/api/routes.h"
#include "server/storage/user_store.h"
#include "server/time_util.h"

namespace Orvanta::Server {
namespace {

// Profile edits ({phone, name, Email, CompanyName, CompanyAddress}) and password
// changes ({phone, Pwd}) share this address. A password change ends every other
// session of the account; the session that made it goes on.
Reply UpdateUser(ServerContext& ctx, ApiRequest& api) {
  const std::string& userId = api.Actor();
  const auto user = ctx.storage.Read([&](StorageSession& store) { return store.UserById(userId); });
  if (!user) ThrowNotFound();
  // The account comes from the session; a phone in the body can only confirm it. A different
  // number gets the same answer as a missing account, and no phone at all is accepted.
  if (const auto phone = api.StringMember("phone"); phone && *phone != user->info.phone)
    ThrowNotFound();
  const Json::Value* pwd = api.Member("Pwd");
  // A null Pwd counts as absent and leads to the profile edit. Otherwise the password branch
  // returns, and profile fields in the same body are ignored.
  if (pwd != nullptr && !pwd->is_null()) {
    const std::string digest = Input::Digest(api.StringMember("Pwd"));
    // Hashed before Write, so the storage session is not held while the hash is computed.
    const std::string hash = ctx.hasher.Hash(digest);
    ctx.storage.Write([&](StorageSession& store) {
      store.SetPasswordHash(userId, hash);
      ctx.tokens.RevokeAll(store, userId, api.Token());
    });
    return Ok();
  }
  // An absent member stays nullopt and skips Input::Text, so UpdateProfile can tell it from a text
  // that was sent.
  auto field = [&](std::string_view name) -> std::optional<std::string> {
    const auto value = api.StringMember(name);
    if (value) return Input::Text(value, 100, false);
    return std::nullopt;
  };
  // All four are read before Write, so an exception from one leaves the stored profile as it was.
  const auto name = field("name");
  const auto email = field("Email");
  const auto company = field("CompanyName");
  const auto address = field("CompanyAddress");
  ctx.storage.Write(
      [&](StorageSession& store) { store.UpdateProfile(userId, name, email, company, address); });
  return Ok();
}

Reply Feedback(ServerContext& ctx, ApiRequest& api) {
  // The userId of the body is only checked; the entry is stored under the session's user.
  api.RequireSelf(api.StringMember("userId"));
  const std::string reason = Input::Text(api.StringMember("Reason"), 4000, true);
  ctx.storage.Write([&](StorageSession& store) {
    store.AddFeedback(api.Actor(), reason, LocalDateTime(ctx.clock->Now()).ToString());
  });
  return Ok();
}

Reply Departments(ServerContext& ctx, ApiRequest&) {
  const std::vector<DOs::DepartmentInfo> list =
      ctx.storage.Read([](StorageSession& store) { return store.Departments(); });
  return Ok(ToData(list));
}

Reply Policy(ServerContext& ctx, ApiRequest&) {
  Json::Value data = Json::Value::object();
  data["version"] = ctx.settings.policyVersion;
  // Nothing is put between the two, so baseUrl has to end with a slash for the result to reach the
  // page PolicyPage serves.
  data["url"] =
      ctx.settings.policyUrl.empty() ? ctx.baseUrl + "privacy.html" : ctx.settings.policyUrl;
  return Ok(data);
}

Reply PolicyPage(ServerContext& ctx, ApiRequest&) {
  // Filled by hand instead of through Ok, as the browser gets HTML, with the same version that
  // Policy reports.
  Reply reply;
  reply.contentType = "text/html; charset=utf-8";
  reply.body =
      "<!DOCTYPE html><html lang=\"zh-CN\"><head><meta charset=\"utf-8\">"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
      "<title>隐私政策</title></head><body><h1>隐私政策</h1><p>版本 " +
      ctx.settings.policyVersion +
      "</p><p>本演示服务仅在本机保存账号、检查数据和您的编辑。密码以不可逆的方式保存，"
      "登录凭证会在退出登录或修改密码后失效。注销账号将删除您的全部数据。</p></body></html>";
  return reply;
}

// For a load balancer's check: answers 200 "ok" once the database answers a query, and
// fails (HTTP 500) while it does not.
Reply Health(ServerContext& ctx, ApiRequest&) {
  // The departments are thrown away; what counts is that an exception from Read skips the "ok"
  // below.
  ctx.storage.Read([](StorageSession& store) { store.Departments(); });
  Reply reply;
  reply.contentType = "text/plain; charset=utf-8";
  reply.body = "ok";
  return reply;
}

}  // namespace

void AddAccountRoutes(RouteTable& t, ServerContext& ctx) {
  auto bind = [&ctx](HandlerFn fn) { return Bind(ctx, fn); };
  t.Add({Method::Post, "/api/ARUser/update", Access::User, bind(UpdateUser)});
  t.Add({Method::Post, "/api/ARUserSuggest", Access::User, bind(Feedback)});
  t.Add({Method::Get, "/api/Department", Access::User, bind(Departments)});
  t.Add({Method::Get, "/api/PrivacyPolicy", Access::Public, bind(Policy)});
  // The two routes ending in true are the ones whose handlers fill the Reply themselves.
  t.Add({Method::Get, "/privacy.html", Access::Public, bind(PolicyPage), true});
  t.Add({Method::Get, "/api/health", Access::Public, bind(Health), true});
}

}  // namespace Orvanta::Server
