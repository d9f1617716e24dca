// Sign-in, registration, password recovery, sign-out, account deletion, the sign-in
// list of the single-device check, and verification texts.
#include <vector>

#include "core/text/text.h"
#include "net/records/user_login_info.h"
#include "server/api/input.h"
#include "server/api/routes.h"
#include "server/auth/attempt_limiter.h"
#include "server/storage/file_util.h"
#include "server/storage/study_store.h"
#include "server/storage/user_store.h"
#include "server/time_util.h"

namespace Orvanta::Server {
namespace {

// Both an unknown account and a wrong password get this text, so the reply does not tell which of
// the two was wrong.
constexpr std::string_view kBadCredentials = "账号或密码错误";
// The text names one hour as the wait, so it has to stay in step with the window of the login
// guards.
constexpr std::string_view kTooManyLogins = "登录失败次数过多，请一小时后再试";
constexpr std::string_view kPhoneInvalid = "请输入正确的手机号";
constexpr std::string_view kPhoneTaken = "手机号已注册";
constexpr std::string_view kPhoneUnknown = "该手机号未注册";
constexpr std::string_view kCodeWrong = "验证码错误";
constexpr std::string_view kCodeGone = "验证码已失效，请重新获取";
constexpr std::string_view kSmsTooSoon = "验证码发送过于频繁，请稍后再试";
constexpr std::string_view kSmsHourly = "验证码发送次数已达上限，请一小时后再试";

struct ClientInfo {
  std::string clientId, channel, softwareId;
};

// All three fields are optional: a missing one becomes an empty string, while one over its length
// limit is a bad request.
ClientInfo ReadClient(const ApiRequest& api) {
  return {Input::Text(api.StringMember("ClientId"), 128, false),
          Input::Text(api.StringMember("channel"), 32, false),
          Input::Text(api.StringMember("softwareId"), 64, false)};
}

// The answer of every successful sign-in: the account with its new token.
Reply SignedIn(ServerContext& ctx, const std::string& userId, const std::string& token) {
  // Runs after the caller's write transaction has ended, so the account can be gone by now; that
  // answers as not found.
  auto user = ctx.storage.Read([&](StorageSession& store) { return store.UserById(userId); });
  if (!user) ThrowNotFound();
  // The pwd member of the answer carries the session token; nothing is written back to the store
  // here.
  user->info.pwd = token;
  return Ok(ToData(user->info));
}

// One sign-in inside the caller's transaction: counts it and issues a token.
std::string StartSession(ServerContext& ctx, StorageSession& store, const std::string& userId,
                         const ClientInfo& client) {
  // Counting and issuing share the caller's transaction, so a failure in either one undoes both,
  // along with whatever the caller wrote before.
  store.CountLogin(userId);
  return ctx.tokens.Issue(store, userId, client.clientId, client.channel, client.softwareId);
}

// Returns only when the code matches; the other results become bad requests with their own texts.
// Register and Recover pass `consume` as true, CheckSmsCode as false.
void RequireCode(ServerContext& ctx, const std::string& phone, const std::string& digest,
                 bool consume) {
  switch (ctx.sms.Check(phone, digest, consume)) {
    case SmsService::CheckResult::Ok:
      return;
    case SmsService::CheckResult::Wrong:
      throw ApiError(Code::BadRequest, std::string(kCodeWrong));
    case SmsService::CheckResult::NoCode:
      throw ApiError(Code::BadRequest, std::string(kCodeGone));
  }
}

// A missing phone and a malformed one get the same answer. The number is returned as it came, with
// no trimming or prefix handling.
std::string RequirePhone(const std::optional<std::string>& phone) {
  if (!phone || !Input::IsPhone(*phone))
    throw ApiError(Code::BadRequest, std::string(kPhoneInvalid));
  return *phone;
}

Reply Login(ServerContext& ctx, ApiRequest& api) {
  // Checked before the guards are touched, so a malformed digest is a bad request and does not
  // count as a failed sign-in.
  const std::string digest = Input::Digest(api.StringMember("Pwd"));
  // Only the type is checked: absent, null or an integer passes, and the value does not choose the
  // lookup. That depends on whether Phone is present.
  if (const Json::Value* method = api.Member("LoginMethod");
      method != nullptr && !method->is_null() && !method->is_number_integer())
    ThrowBadRequest();
  const ClientInfo client = ReadClient(api);
  const auto phone = api.StringMember("Phone");
  // A Phone that is present wins even when it is empty; the required check below then refuses the
  // request instead of falling back to the id.
  const auto id = phone ? std::nullopt : api.StringMember("id");
  const std::string account = Input::Text(phone ? phone : id, 64, true);

  const auto user = ctx.storage.Read([&](StorageSession& store) {
    return phone ? store.UserByPhone(account) : store.UserById(account);
  });
  // A known account is counted under its user id, so tries by phone and by id add up on one
  // counter. The prefixes keep a typed name from sharing a counter with a real id, and lower case
  // keeps "Bob" and "bob" together.
  const std::string guardKey = user ? "u:" + *user->info.id : "a:" + Text::ToLowerAscii(account);
  // Failures count against the account and against the client's address; the address
  // limit is the lower one, so that one client can neither lock someone else's account
  // nor try a password across many accounts.
  const std::string addressKey = AddressKey(api.ClientAddress());
  // Comes before the password check: a blocked client is refused even with the right password, and
  // the refused try is not counted again.
  if (ctx.loginGuard.Blocked(guardKey) || ctx.loginAddressGuard.Blocked(addressKey))
    throw ApiError(Code::TooManyRequests, std::string(kTooManyLogins));
  // Ends in a throw on every call, which is why the code after `if (!user)` may use `user` without
  // another test.
  const auto failed = [&] {
    ctx.loginGuard.Count(guardKey);
    ctx.loginAddressGuard.Count(addressKey);
    throw ApiError(Code::BadRequest, std::string(kBadCredentials));
  };
  if (!user) {
    ctx.hasher.Dummy(digest);
    failed();
  }
  if (!ctx.hasher.Verify(user->passwordHash, digest)) failed();
  const std::string userId = *user->info.id;
  // The transaction opens only after the password has been verified, so a failed sign-in never
  // reaches it.
  const std::string token = ctx.storage.Write(
      [&](StorageSession& store) { return StartSession(ctx, store, userId, client); });
  return SignedIn(ctx, userId, token);
}

Reply Register(ServerContext& ctx, ApiRequest& api) {
  const std::string phone = RequirePhone(api.StringMember("Phone"));
  const std::string digest = Input::Digest(api.StringMember("Pwd"));
  const std::string code = Input::Digest(api.StringMember("SmsCode"));
  const ClientInfo client = ReadClient(api);
  // An early answer for a taken phone, given before the code is consumed and the password is
  // hashed.
  if (ctx.storage.Read([&](StorageSession& store) { return store.PhoneTaken(phone); }))
    throw ApiError(Code::BadRequest, std::string(kPhoneTaken));
  RequireCode(ctx, phone, code, true);
  const std::string hash = ctx.hasher.Hash(digest);
  // Filled inside the transaction, because the return value of Write already carries the token.
  std::string userId;
  const std::string token = ctx.storage.Write([&](StorageSession& store) {
    // Checked again inside the transaction, since another registration may have taken the phone
    // after the first look.
    if (store.PhoneTaken(phone)) throw ApiError(Code::BadRequest, std::string(kPhoneTaken));
    UserRow row;
    row.info.id = store.NewUserId();
    row.info.phone = phone;
    row.info.role = "doctor";
    row.info.createTime = LocalDateTime(ctx.clock->Now());
    row.passwordHash = hash;
    // The row goes in before StartSession, so the sign-in count and the token refer to an account
    // that exists.
    store.InsertUser(row);
    userId = *row.info.id;
    return StartSession(ctx, store, userId, client);
  });
  return SignedIn(ctx, userId, token);
}

// Password recovery by verification text: a new password and a new session; every
// other session of the account ends.
Reply Recover(ServerContext& ctx, ApiRequest& api) {
  const std::string phone = RequirePhone(api.StringMember("Phone"));
  const std::string digest = Input::Digest(api.StringMember("Pwd"));
  const std::string code = Input::Digest(api.StringMember("SmsCode"));
  const ClientInfo client = ReadClient(api);
  const auto user =
      ctx.storage.Read([&](StorageSession& store) { return store.UserByPhone(phone); });
  // Tested before RequireCode, so a request for an unregistered phone does not use up a code.
  if (!user) throw ApiError(Code::BadRequest, std::string(kPhoneUnknown));
  RequireCode(ctx, phone, code, true);
  const std::string hash = ctx.hasher.Hash(digest);
  const std::string userId = *user->info.id;
  const std::string token = ctx.storage.Write([&](StorageSession& store) {
    store.SetPasswordHash(userId, hash);
    // Must come before StartSession; in the other order the token just issued would be revoked
    // with the old ones.
    ctx.tokens.RevokeAll(store, userId);
    return StartSession(ctx, store, userId, client);
  });
  return SignedIn(ctx, userId, token);
}

// Revokes the token this request came with, where Recover ends every session. The client fields
// are read only for their length checks.
Reply Logout(ServerContext& ctx, ApiRequest& api) {
  api.RequireSelf(api.StringMember("id"));
  (void)ReadClient(api);
  ctx.tokens.Revoke(api.Token());
  return Ok();
}

Reply Logoff(ServerContext& ctx, ApiRequest& api) {
  api.RequireSelf(api.Query("id"));
  const std::string userId = api.Actor();
  // Studies and account go in one transaction. The studies are looked up by their owner, so they
  // are collected and deleted before the user row.
  const Orphans orphans = ctx.storage.Write([&](StorageSession& store) {
    std::vector<std::string> guids;
    for (const StudyRow& study : store.Studies(userId, {})) guids.push_back(study.guid);
    Orphans out = store.DeleteStudies(guids);
    store.DeleteUser(userId);
    return out;
  });
  // Files are removed only after the transaction has succeeded; earlier, a rollback would leave
  // rows that point to missing files.
  StudyStore::RemoveOrphans(orphans, ctx.filesDir, ctx.coversDir);
  return Ok();
}

Reply Clients(ServerContext& ctx, ApiRequest& api) {
  const auto loginId = api.Query("loginId");
  // The caller may name itself by user id or by phone, or leave loginId out; any other value
  // answers as not found. The list is built for the caller in every case.
  if (loginId && *loginId != api.Actor()) {
    const auto user =
        ctx.storage.Read([&](StorageSession& store) { return store.UserById(api.Actor()); });
    if (!user || user->info.phone != *loginId) ThrowNotFound();
  }
  std::vector<DOs::SSOInfo> list;
  for (const SignIn& s : ctx.tokens.Active(api.Actor())) {
    DOs::SSOInfo info;
    info.ClientId = s.clientId;
    info.LoginTime = s.loginTime;
    list.push_back(std::move(info));
  }
  return Ok(ToData(list));
}

Reply SendSms(ServerContext& ctx, ApiRequest& api) {
  const std::string phone = RequirePhone(api.PathValue());
  // Beside the limits per phone: one client may not text any number of new phones.
  const std::string addressKey = AddressKey(api.ClientAddress());
  if (ctx.smsAddressGuard.Blocked(addressKey))
    throw ApiError(Code::TooManyRequests, std::string(kSmsHourly));
  const SmsService::SendResult sent = ctx.sms.Send(phone);
  // Only texts that were sent count against the address, so refusals for a phone's own limits do
  // not use up its budget.
  if (sent == SmsService::SendResult::Sent) ctx.smsAddressGuard.Count(addressKey);
  switch (sent) {
    case SmsService::SendResult::TooSoon:
      throw ApiError(Code::TooManyRequests, std::string(kSmsTooSoon));
    case SmsService::SendResult::HourlyLimit:
      throw ApiError(Code::TooManyRequests, std::string(kSmsHourly));
    case SmsService::SendResult::Sent:
      break;
  }
  DOs::SmsInfo info;
  info.phone = phone;
  // A duration, not the point in time at which the code ends.
  info.expireTime = ctx.sms.ValidMinutes();
  return Ok(ToData(info));
}

// Leaves the code unconsumed, so that it can still be used for the registration or recovery that
// follows.
Reply CheckSmsCode(ServerContext& ctx, ApiRequest& api) {
  const std::string phone = RequirePhone(api.Query("phone"));
  RequireCode(ctx, phone, Input::Digest(api.Query("smsCode")), false);
  return Ok("验证成功");
}

Reply CheckPhone(ServerContext& ctx, ApiRequest& api) {
  const std::string& phone = api.PathValue();
  // A malformed phone is answered with 0, not with an error, and does not reach the storage.
  const bool taken = Input::IsPhone(phone) && ctx.storage.Read([&](StorageSession& store) {
    return store.PhoneTaken(phone);
  });
  Json::Value answer = Json::Value::object();
  answer["ret"] = taken ? 1 : 0;
  Reply reply;
  reply.body = Json::Dump(answer);
  return reply;
}

}  // namespace

// Handlers that use the actor or the token are listed with Access::User; a new one of that kind
// needs the same.
void AddAuthRoutes(RouteTable& t, ServerContext& ctx) {
  auto bind = [&ctx](HandlerFn fn) { return Bind(ctx, fn); };
  t.Add({Method::Post, "/api/ARAuth/login", Access::Public, bind(Login)});
  t.Add({Method::Post, "/api/ARAuth/Register", Access::Public, bind(Register)});
  // Despite its path, this is password recovery, open without a session because the verification
  // text stands in for one.
  t.Add({Method::Post, "/api/ARAuth/update", Access::Public, bind(Recover)});
  t.Add({Method::Post, "/api/ARAuth/logout", Access::User, bind(Logout)});
  t.Add({Method::Delete, "/api/ARAuth/logoff", Access::User, bind(Logoff)});
  t.Add({Method::Get, "/api/ARAuth/clients", Access::User, bind(Clients)});
  t.Add({Method::Get, "/api/ARAuth/checkPhone/{phone}", Access::Public, bind(CheckPhone)});
  t.Add({Method::Get, "/api/SmsMessage/sendSms/{phone}", Access::Public, bind(SendSms)});
  t.Add({Method::Get, "/api/SmsMessage/checkSmCode", Access::Public, bind(CheckSmsCode)});
}

}  // namespace Orvanta::Server
