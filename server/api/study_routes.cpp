// Study lists (grouped into patient folders), a study's file list, model files and
// cover images, batch deletion and accepting shared studies.
#include <algorithm>
#include <climits>
#include <map>
#include <set>

#include "core/text/text.h"
#include "server/api/input.h"
#include "server/api/routes.h"
#include "server/auth/attempt_limiter.h"
#include "server/auth/random.h"
#include "server/storage/file_util.h"
#include "server/storage/study_store.h"
#include "server/time_util.h"

namespace Orvanta::Server {
namespace {

constexpr size_t kMaxBatch = 1000;
constexpr size_t kMaxShare = 50;

struct Paging {
  int32_t size = 10;
  int32_t num = 1;
};

Paging ReadPaging(const ApiRequest& api) {
  Paging p;
  if (const auto size = api.QueryInt("pageSize")) p.size = *size;
  if (const auto num = api.QueryInt("pageNum")) p.num = *num;
  if (p.size < 1 || p.size > 100 || p.num < 1 || p.num > 1000000) ThrowBadRequest();
  return p;
}

bool ReadBool(const std::optional<std::string>& text, bool fallback) {
  if (!text) return fallback;
  const std::string lower = Text::ToLowerAscii(*text);
  if (lower == "true" || lower == "1") return true;
  if (lower == "false" || lower == "0") return false;
  ThrowBadRequest();
}

// "-1", "0" and no value mean every department.
std::optional<int32_t> ReadStudyType(const ApiRequest& api) {
  const auto type = api.QueryInt("StudyType");
  if (!type || *type == -1 || *type == 0) return std::nullopt;
  return type;
}

template <class T>
std::vector<T> Page(const std::vector<T>& all, const Paging& p) {
  const size_t begin = static_cast<size_t>(p.num - 1) * static_cast<size_t>(p.size);
  if (begin >= all.size()) return {};
  const size_t end = std::min(all.size(), begin + static_cast<size_t>(p.size));
  return std::vector<T>(all.begin() + static_cast<std::ptrdiff_t>(begin),
                        all.begin() + static_cast<std::ptrdiff_t>(end));
}

Reply StudyList(ServerContext& ctx, ApiRequest& api) {
  api.RequireSelf(api.Query("UserID"));
  const Paging paging = ReadPaging(api);
  StudyFilter filter;
  filter.studyType = ReadStudyType(api);
  filter.includeSamples = api.Query("isDefault").value_or("") == "1";
  if (const auto key = api.Query("key"); key && !key->empty())
    filter.key = Input::Text(key, 100, false);
  const bool oldestFirst = ReadBool(api.Query("IsUp2Down"), false);
  std::optional<DateTime> lastTime;
  if (const auto text = api.Query("LastTime"); text && !text->empty()) {
    lastTime = DateTime::Parse(*text);
    if (!lastTime) ThrowBadRequest();
  }

  const std::vector<StudyRow> rows =
      ctx.storage.Read([&](StorageSession& store) { return store.Studies(api.Actor(), filter); });

  // One entry per patient (the newest study shown, the number of studies as its
  // count); sample studies stay single entries after the user's own.
  std::vector<std::vector<const StudyRow*>> own, samples;
  std::map<std::string, size_t> byPatient;
  int32_t fresh = 0;
  for (const StudyRow& row : rows) {
    if (row.isDefault) {
      samples.push_back({&row});
      continue;
    }
    if (lastTime && row.createTime > *lastTime) ++fresh;
    if (row.patientUID.empty()) {
      own.push_back({&row});
      continue;
    }
    const auto [it, inserted] = byPatient.emplace(row.patientUID, own.size());
    if (inserted)
      own.push_back({&row});
    else
      own[it->second].push_back(&row);
  }
  if (oldestFirst) std::reverse(own.begin(), own.end());
  own.insert(own.end(), samples.begin(), samples.end());

  const DateTime today = LocalDateTime(ctx.clock->Now());
  DOs::ModelDataInfo data;
  data.num = static_cast<int32_t>(own.size());
  data.fileNum = fresh;
  for (const auto& group : Page(own, paging)) {
    DOs::ModelListInfo entry;
    entry.count = static_cast<int32_t>(group.size());
    entry.age = AgeOn(group.front()->patientBirthday, today);
    entry.arStudies = StudyStore::ToModelInfo(*group.front());
    data.studyList.push_back(std::move(entry));
  }
  return Ok(ToData(data));
}

Reply FolderList(ServerContext& ctx, ApiRequest& api) {
  api.RequireSelf(api.Query("UserID"));
  const Paging paging = ReadPaging(api);
  StudyFilter filter;
  filter.patientUID = Input::Text(api.Query("PatientUID"), 128, true);
  const std::vector<StudyRow> rows =
      ctx.storage.Read([&](StorageSession& store) { return store.Studies(api.Actor(), filter); });
  DOs::FloderDetail data;
  data.Count = static_cast<int32_t>(rows.size());
  for (const StudyRow& row : Page(rows, paging))
    data.ArStudies.push_back(StudyStore::ToModelInfo(row));
  return Ok(ToData(data));
}

Reply StudyFiles(ServerContext& ctx, ApiRequest& api) {
  const std::string& guid = Input::Key(api.PathValue());
  auto info = ctx.storage.Read([&](StorageSession& store) -> std::optional<DOs::TissueFileInfo> {
    const auto study = store.VisibleStudy(guid, api.Actor());
    if (!study) return std::nullopt;
    return StudyStore::ToTissueFileInfo(*study, store.Files(guid));
  });
  if (!info) ThrowNotFound();
  return Ok(ToData(*info));
}

Reply Download(ServerContext& ctx, ApiRequest& api) {
  const std::string& id = Input::Key(api.PathValue());
  const auto file =
      ctx.storage.Read([&](StorageSession& store) { return store.VisibleFile(id, api.Actor()); });
  if (!file || !IsPlainName(file->blob)) ThrowNotFound();
  Reply reply;
  reply.file = ctx.filesDir / file->blob;
  reply.contentType = "application/octet-stream";
  return reply;
}

Reply Cover(ServerContext& ctx, ApiRequest& api) {
  const std::string& guid = Input::Key(api.PathValue());
  const auto study = ctx.storage.Read(
      [&](StorageSession& store) { return store.VisibleStudy(guid, api.Actor()); });
  if (!study || !IsPlainName(study->coverImage)) ThrowNotFound();
  Reply reply;
  reply.file = ctx.coversDir / study->coverImage;
  reply.contentType = "image/png";
  return reply;
}

// A list member that must be an array of strings (absent or null: empty).
std::vector<std::string> StringList(const ApiRequest& api, std::string_view name) {
  std::vector<std::string> out;
  const Json::Value* member = api.Member(name);
  if (member == nullptr || member->is_null()) return out;
  if (!member->is_array() || member->size() > kMaxBatch) ThrowBadRequest();
  for (const Json::Value& item : *member) {
    if (!item.is_string()) ThrowBadRequest();
    out.push_back(item.get<std::string>());
  }
  return out;
}

// Deletes the named studies and every study of the named patients, all or nothing: a
// name that is not one of the user's own studies or patients answers as not found.
Reply BatchDelete(ServerContext& ctx, ApiRequest& api) {
  api.RequireSelf(api.StringMember("UserID"));
  const std::vector<std::string> patients = StringList(api, "PatientIDs");
  const std::vector<std::string> guids = StringList(api, "ARStudyGuid");
  const Orphans orphans = ctx.storage.Write([&](StorageSession& store) {
    std::set<std::string> doomed;
    for (const std::string& guid : guids) {
      if (!store.OwnedStudy(guid, api.Actor())) ThrowNotFound();
      doomed.insert(guid);
    }
    for (const std::string& patient : patients) {
      StudyFilter filter;
      filter.patientUID = patient;
      const auto rows = store.Studies(api.Actor(), filter);
      if (rows.empty()) ThrowNotFound();
      for (const StudyRow& row : rows) doomed.insert(row.guid);
    }
    return store.DeleteStudies(std::vector<std::string>(doomed.begin(), doomed.end()));
  });
  StudyStore::RemoveOrphans(orphans, ctx.filesDir, ctx.coversDir);
  return Ok();
}

// Share ids are bare study ids, so that guessing must cost: an id that names no study
// counts against the account and the client's address, and past the limit every accept
// answers 429 until old misses age out.
void RequireShareBudget(ServerContext& ctx, const ApiRequest& api) {
  if (ctx.shareGuard.Blocked("u:" + api.Actor()) ||
      ctx.shareGuard.Blocked(AddressKey(api.ClientAddress())))
    throw ApiError(Code::TooManyRequests);
}

[[noreturn]] void ShareMiss(ServerContext& ctx, const ApiRequest& api) {
  ctx.shareGuard.Count("u:" + api.Actor());
  ctx.shareGuard.Count(AddressKey(api.ClientAddress()));
  ThrowNotFound();
}

// Accepting shared studies gives the user a copy of each (same model files, own
// edits). Sample studies, the user's own studies and studies already accepted are left
// as they are; an id that names no study of the sharer (`sharerId`, the user id the
// share message carries) answers as not found and copies nothing, so a forged message
// cannot copy another user's studies.
Reply Share(ServerContext& ctx, ApiRequest& api) {
  api.RequireSelf(api.StringMember("userId"));
  RequireShareBudget(ctx, api);
  const std::optional<std::string> sharer = api.StringMember("sharerId");
  if (!sharer || sharer->empty()) ThrowBadRequest();
  const Json::Value* ids = api.Member("PatientCaseIds");
  if (ids == nullptr || !ids->is_array() || ids->size() > kMaxShare) ThrowBadRequest();
  std::vector<int32_t> wanted;
  for (const Json::Value& id : *ids) {
    if (!id.is_number_integer()) ThrowBadRequest();
    const auto value = id.get<int64_t>();
    if (value < 1 || value > INT32_MAX) ShareMiss(ctx, api);
    wanted.push_back(static_cast<int32_t>(value));
  }
  const std::string& actor = api.Actor();
  const TimePoint now = ctx.clock->Now();
  // A miss found inside the transaction rolls it back; it is counted after, since the
  // counters are written in a transaction of their own.
  bool missed = false;
  try {
    ctx.storage.Write([&](StorageSession& store) {
      std::set<int32_t> done;
      for (const int32_t id : wanted) {
        const auto source = store.StudyById(id);
        if (!source) {
          missed = true;
          ThrowNotFound();
        }
        if (source->isDefault || source->ownerId == actor || !done.insert(id).second) continue;
        // A study the named sharer does not own counts as a guess like an unknown id.
        if (source->ownerId != *sharer) {
          missed = true;
          ThrowNotFound();
        }
        if (source->sourceStudyId) {
          const auto original = store.StudyById(*source->sourceStudyId);
          if (original && original->ownerId == actor) continue;
        }
        if (store.HasCopy(actor, id)) continue;

        StudyRow copy = *source;
        copy.id = store.NewStudyId();
        copy.guid = Random::Guid();
        copy.ownerId = actor;
        copy.createTime = LocalDateTime(now);
        copy.createdAt = UnixMicros(now);
        copy.sourceStudyId = source->id;
        store.InsertStudy(copy);
        int position = 0;
        for (FileRow file : store.Files(source->guid)) {
          file.descriptor.id = Random::Guid();
          file.descriptor.arStudyGUID = copy.guid;
          store.InsertFile(copy.guid, position++, file);
        }
      }
    });
  } catch (const ApiError&) {
    if (missed) ShareMiss(ctx, api);
    throw;
  }
  return Ok();
}

}  // namespace

void AddStudyRoutes(RouteTable& t, ServerContext& ctx) {
  auto bind = [&ctx](HandlerFn fn) { return Bind(ctx, fn); };
  t.Add({Method::Get, "/api/ARStudy/GetARStudyList", Access::User, bind(StudyList)});
  t.Add({Method::Get, "/api/ARStudy/FindARStudyList", Access::User, bind(FolderList)});
  t.Add({Method::Get, "/api/ARStudy/GetARStudyAgg/{arStudyGUID}", Access::User, bind(StudyFiles)});
  t.Add({Method::Get, "/api/ARFile/download/{fileId}", Access::User, bind(Download), true});
  t.Add({Method::Get, "/api/ARStudy/Cover/{arStudyGUID}", Access::User, bind(Cover), true});
  t.Add({Method::Delete, "/api/ARStudy/BatchDelete", Access::User, bind(BatchDelete)});
  t.Add({Method::Post, "/api/ARStudy/ShareARStudy", Access::User, bind(Share)});
}

}  // namespace Orvanta::Server
