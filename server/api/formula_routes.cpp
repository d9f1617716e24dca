// Liver volume formulas per user and calculation type: the service's defaults (copied
// to the user on first use, so that editing one changes only the user's copy) and at
// most ten of the user's own per type.
#include <map>

#include "net/records/ar_liver_volume_formula_model.h"
#include "server/api/input.h"
#include "server/api/routes.h"
#include "server/auth/random.h"

namespace Orvanta::Server {
namespace {

constexpr int kMaxOwn = 10;
constexpr size_t kMaxFormula = 500;
constexpr std::string_view kTooMany = "最多只能添加10个自定义公式";
constexpr std::string_view kDefaultKept = "默认公式不能删除";

std::string RequireType(const std::optional<std::string>& type) {
  static constexpr std::string_view kTypes[] = {"SLV", "BSA", "RLV", "RLV/SLV", "RLV/BW", "SRLV"};
  if (type)
    for (std::string_view known : kTypes)
      if (*type == known) return *type;
  ThrowBadRequest();
}

std::string RequireFormula(const std::optional<std::string>& formula) {
  return Input::Text(formula, kMaxFormula, true);
}

int64_t NextSeq(SQLite::Database& db) {
  SQLite::Statement q(db, "SELECT coalesce(max(seq), 0) + 1 FROM formulas");
  q.executeStep();
  return q.getColumn(0).getInt64();
}

// Copies the service's defaults of the type to the user once.
void EnsureDefaults(SQLite::Database& db, const std::string& user, const std::string& type) {
  SQLite::Statement have(db,
                         "SELECT 1 FROM formulas WHERE userId = ? AND type = ? AND isDefault = 1");
  have.bind(1, user);
  have.bind(2, type);
  if (have.executeStep()) return;
  SQLite::Statement defaults(
      db, "SELECT formula FROM default_formulas WHERE type = ? ORDER BY position");
  defaults.bind(1, type);
  SQLite::Statement insert(db,
                           "INSERT INTO formulas(id, userId, type, formula, isDefault, seq) "
                           "VALUES(?, ?, ?, ?, 1, ?)");
  int64_t seq = NextSeq(db);
  while (defaults.executeStep()) {
    insert.reset();
    insert.bind(1, Random::Guid());
    insert.bind(2, user);
    insert.bind(3, type);
    insert.bind(4, defaults.getColumn(0).getString());
    insert.bind(5, seq++);
    insert.exec();
  }
}

std::vector<DOs::ARLiverVolumeFormulaModel> List(SQLite::Database& db, const std::string& user,
                                                 const std::string& type) {
  SQLite::Statement q(db,
                      "SELECT id, formula, isDefault FROM formulas WHERE userId = ? AND type = ? "
                      "ORDER BY isDefault DESC, seq");
  q.bind(1, user);
  q.bind(2, type);
  std::vector<DOs::ARLiverVolumeFormulaModel> out;
  while (q.executeStep()) {
    DOs::ARLiverVolumeFormulaModel m;
    m.id = q.getColumn(0).getString();
    m.userId = user;
    m.type = type;
    m.formula = q.getColumn(1).getString();
    m.isDefault = q.getColumn(2).getInt();
    out.push_back(std::move(m));
  }
  return out;
}

Reply Fetch(ServerContext& ctx, ApiRequest& api) {
  api.RequireSelf(api.Query("userId"));
  const std::string type = RequireType(api.Query("type"));
  const std::string& user = api.Actor();
  const auto list = ctx.database.Write([&](SQLite::Database& db) {
    EnsureDefaults(db, user, type);
    return List(db, user, type);
  });
  return Ok(ToData(list));
}

Reply Add(ServerContext& ctx, ApiRequest& api) {
  api.RequireSelf(api.StringMember("userId"));
  const std::string type = RequireType(api.StringMember("type"));
  const std::string formula = RequireFormula(api.StringMember("formula"));
  const std::string& user = api.Actor();
  const auto stored = ctx.database.Write([&](SQLite::Database& db) {
    SQLite::Statement count(db,
                            "SELECT count(*) FROM formulas WHERE userId = ? AND type = ? AND "
                            "isDefault = 0");
    count.bind(1, user);
    count.bind(2, type);
    count.executeStep();
    if (count.getColumn(0).getInt() >= kMaxOwn)
      throw ApiError(Code::BadRequest, std::string(kTooMany));
    DOs::ARLiverVolumeFormulaModel m;
    m.id = Random::Guid();
    m.userId = user;
    m.type = type;
    m.formula = formula;
    m.isDefault = 0;
    SQLite::Statement insert(db,
                             "INSERT INTO formulas(id, userId, type, formula, isDefault, seq) "
                             "VALUES(?, ?, ?, ?, 0, ?)");
    insert.bind(1, *m.id);
    insert.bind(2, user);
    insert.bind(3, type);
    insert.bind(4, formula);
    insert.bind(5, NextSeq(db));
    insert.exec();
    return m;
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
  if (!parsed.is_array() || parsed.size() > 100) ThrowBadRequest();
  const auto records = Json::Decode<std::vector<DOs::ARLiverVolumeFormulaModel>>(parsed);
  const std::string& user = api.Actor();
  const auto list = ctx.database.Write([&](SQLite::Database& db) {
    SQLite::Statement owned(db, "SELECT 1 FROM formulas WHERE id = ? AND userId = ? AND type = ?");
    SQLite::Statement update(db, "UPDATE formulas SET formula = ? WHERE id = ?");
    for (const DOs::ARLiverVolumeFormulaModel& record : records) {
      if (!record.id) ThrowBadRequest();
      api.RequireSelf(record.userId);
      const std::string formula = RequireFormula(record.formula);
      owned.reset();
      owned.bind(1, *record.id);
      owned.bind(2, user);
      owned.bind(3, type);
      if (!owned.executeStep()) ThrowNotFound();
      update.reset();
      update.bind(1, formula);
      update.bind(2, *record.id);
      update.exec();
    }
    return List(db, user, type);
  });
  return Ok(ToData(list));
}

Reply Remove(ServerContext& ctx, ApiRequest& api) {
  const std::string& id = Input::Key(api.PathValue());
  const std::string& user = api.Actor();
  ctx.database.Write([&](SQLite::Database& db) {
    SQLite::Statement q(db, "SELECT isDefault FROM formulas WHERE id = ? AND userId = ?");
    q.bind(1, id);
    q.bind(2, user);
    if (!q.executeStep()) ThrowNotFound();
    if (q.getColumn(0).getInt() != 0) throw ApiError(Code::BadRequest, std::string(kDefaultKept));
    SQLite::Statement remove(db, "DELETE FROM formulas WHERE id = ? AND userId = ?");
    remove.bind(1, id);
    remove.bind(2, user);
    remove.exec();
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
