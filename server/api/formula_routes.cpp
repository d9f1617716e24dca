// Liver volume formulas per user and calculation type: the service's defaults (copied
// to the user on first use, so that editing one changes only the user's copy) and at
// most ten of the user's own per type.
#include <map>

#include "net/records/ar_liver_volume_formula_model.h"
#include "server/api/input.h"
#include "server/api/routes.h"

namespace Orvanta::Server {
namespace {

constexpr int kMaxOwn = 10;
// Counted in bytes, not characters: at three bytes each in UTF-8, 166 Chinese characters fit.
constexpr size_t kMaxFormula = 500;
// The text spells out the number, so it must change together with kMaxOwn.
constexpr std::string_view kTooMany = "最多只能添加10个自定义公式";
constexpr std::string_view kDefaultKept = "默认公式不能删除";

// The match is exact, including case: "SLV" passes, "slv" is a bad request, as is a missing type.
std::string RequireType(const std::optional<std::string>& type) {
  static constexpr std::string_view kTypes[] = {"SLV", "BSA", "RLV", "RLV/SLV", "RLV/BW", "SRLV"};
  if (type)
    for (std::string_view known : kTypes)
      if (*type == known) return *type;
  ThrowBadRequest();
}

// Checks presence and length only; whether the text is a formula that can be calculated is not
// tested.
std::string RequireFormula(const std::optional<std::string>& formula) {
  return Input::Text(formula, kMaxFormula, true);
}

Reply Fetch(ServerContext& ctx, ApiRequest& api) {
  api.RequireSelf(api.Query("userId"));
  const std::string type = RequireType(api.Query("type"));
  const std::string& user = api.Actor();
  // A write transaction although the route is a GET: the defaults may have to be stored first, and
  // the list is read after that so it includes them.
  const auto list = ctx.storage.Write([&](StorageSession& store) {
    store.EnsureDefaultFormulas(user, type);
    return store.Formulas(user, type);
  });
  return Ok(ToData(list));
}

Reply Add(ServerContext& ctx, ApiRequest& api) {
  api.RequireSelf(api.StringMember("userId"));
  const std::string type = RequireType(api.StringMember("type"));
  const std::string formula = RequireFormula(api.StringMember("formula"));
  const std::string& user = api.Actor();
  const auto stored = ctx.storage.Write([&](StorageSession& store) {
    // Counted in the transaction that inserts. With nine own formulas 9 >= 10 is false and the
    // tenth is stored; the next request finds ten and is refused.
    if (store.CountOwnFormulas(user, type) >= kMaxOwn)
      throw ApiError(Code::BadRequest, std::string(kTooMany));
    return store.AddOwnFormula(user, type, formula);
  });
  return Ok(ToData(stored));
}

// Form fields "userId", "type" and "formulas" (a JSON array of records): the formula
// texts of the listed records change, all or nothing; records not listed stay.
Reply Update(ServerContext& ctx, ApiRequest& api) {
  api.RequireSelf(api.Query("userId"));
  const std::string type = RequireType(api.Query("type"));
  const std::string text = api.RequireQuery("formulas");
  Json::Value parsed;
  try {
    parsed = Json::Parse(text);
  } catch (const Json::Error&) {
    ThrowBadRequest();
  }
  // An empty array is valid: it changes nothing and returns the current list.
  if (!parsed.is_array() || parsed.size() > 100) ThrowBadRequest();
  const auto records = Json::Decode<std::vector<DOs::ARLiverVolumeFormulaModel>>(parsed);
  const std::string& user = api.Actor();
  const auto list = ctx.storage.Write([&](StorageSession& store) {
    for (const DOs::ARLiverVolumeFormulaModel& record : records) {
      if (!record.id) ThrowBadRequest();
      // The user id inside each record is checked as well as the one in the form.
      api.RequireSelf(record.userId);
      const std::string formula = RequireFormula(record.formula);
      // The id is passed with the user and type. A throw here or above undoes the records already
      // changed in this loop.
      if (!store.SetFormulaText(*record.id, user, type, formula)) ThrowNotFound();
    }
    return store.Formulas(user, type);
  });
  return Ok(ToData(list));
}

Reply Remove(ServerContext& ctx, ApiRequest& api) {
  const std::string& id = Input::Key(api.PathValue());
  const std::string& user = api.Actor();
  ctx.storage.Write([&](StorageSession& store) {
    // Three outcomes: no value means not found, true means a default that must stay, and false
    // means the user's own formula, which is removed.
    const std::optional<bool> isDefault = store.FormulaIsDefault(id, user);
    if (!isDefault) ThrowNotFound();
    if (*isDefault) throw ApiError(Code::BadRequest, std::string(kDefaultKept));
    store.RemoveFormula(id, user);
  });
  return Ok("删除成功");
}

}  // namespace

void AddFormulaRoutes(RouteTable& t, ServerContext& ctx) {
  auto bind = [&ctx](HandlerFn fn) { return Bind(ctx, fn); };
  t.Add({Method::Get, "/api/ARCourageFormula", Access::User, bind(Fetch)});
  t.Add({Method::Post, "/api/ARCourageFormula", Access::User, bind(Add)});
  t.Add({Method::Post, "/api/ARCourageFormula/update", Access::User, bind(Update)});
  t.Add({Method::Delete, "/api/ARCourageFormula/{id}", Access::User, bind(Remove)});
}

}  // namespace Orvanta::Server
