#pragma once
// The service's storage behind one interface, so that the routes neither know nor care
// which database holds their records. A unit of work is a read or a write transaction
// that commits as a whole (and rolls back when the work throws); inside it the work sees
// one `StorageSession` with every operation the service needs. Backends keep SQL to
// bound parameters and fixed texts.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "net/records/ar_liver_volume_formula_model.h"
#include "server/storage/rows.h"

namespace Orvanta::Server {

class StorageSession {
 public:
  virtual ~StorageSession() = default;

  // Accounts.
  virtual std::optional<UserRow> UserById(const std::string& id) = 0;
  virtual std::optional<UserRow> UserByPhone(const std::string& phone) = 0;
  virtual bool PhoneTaken(const std::string& phone) = 0;
  virtual std::string NewUserId() = 0;  // an id that no account has
  virtual void InsertUser(const UserRow& user) = 0;
  virtual int32_t CountLogin(const std::string& id) = 0;  // returns the new count
  virtual void SetPasswordHash(const std::string& id, const std::string& hash) = 0;
  // Members given are changed, others kept.
  virtual void UpdateProfile(const std::string& id, const std::optional<std::string>& name,
                             const std::optional<std::string>& email,
                             const std::optional<std::string>& companyName,
                             const std::optional<std::string>& companyAddress) = 0;
  virtual void AddFeedback(const std::string& id, const std::string& reason,
                           const std::string& createTime) = 0;
  // The account with its sessions, formulas, edits, overlays and feedback.
  virtual void DeleteUser(const std::string& id) = 0;

  // Sessions.
  virtual void InsertSession(const SessionRow& session) = 0;
  virtual void DeleteSessionsExpiredBy(int64_t now) = 0;
  // The user of a session that is live at `now`.
  virtual std::optional<std::string> SessionUser(const std::vector<uint8_t>& digest,
                                                 int64_t now) = 0;
  virtual void DeleteSession(const std::vector<uint8_t>& digest) = 0;
  // Every session of the user but the one of `keep`, when given.
  virtual void DeleteSessionsOf(const std::string& userId,
                                const std::optional<std::vector<uint8_t>>& keep) = 0;
  // Oldest sign-in first.
  virtual std::vector<SignIn> LiveSessions(const std::string& userId, int64_t now) = 0;

  // Studies and their files (see study_store.h for what each means).
  virtual std::optional<StudyRow> VisibleStudy(const std::string& guid,
                                               const std::string& user) = 0;
  virtual std::optional<StudyRow> OwnedStudy(const std::string& guid, const std::string& user) = 0;
  virtual std::optional<StudyRow> StudyById(int32_t id) = 0;
  virtual std::vector<StudyRow> Studies(const std::string& user, const StudyFilter& filter) = 0;
  virtual std::vector<FileRow> Files(const std::string& guid) = 0;
  virtual std::optional<FileRow> VisibleFile(const std::string& fileId,
                                             const std::string& user) = 0;
  virtual bool HasCopy(const std::string& user, int32_t sourceStudyId) = 0;
  virtual int32_t NewStudyId() = 0;
  virtual void InsertStudy(const StudyRow& study) = 0;
  virtual void InsertFile(const std::string& studyGuid, int position, const FileRow& file) = 0;
  virtual Orphans DeleteStudies(const std::vector<std::string>& guids) = 0;

  // Liver volume formulas (see formula_store.h).
  virtual void EnsureDefaultFormulas(const std::string& user, const std::string& type) = 0;
  virtual std::vector<DOs::ARLiverVolumeFormulaModel> Formulas(const std::string& user,
                                                               const std::string& type) = 0;
  virtual int CountOwnFormulas(const std::string& user, const std::string& type) = 0;
  virtual DOs::ARLiverVolumeFormulaModel AddOwnFormula(const std::string& user,
                                                       const std::string& type,
                                                       const std::string& formula) = 0;
  virtual bool SetFormulaText(const std::string& id, const std::string& user,
                              const std::string& type, const std::string& formula) = 0;
  virtual std::optional<bool> FormulaIsDefault(const std::string& id, const std::string& user) = 0;
  virtual void RemoveFormula(const std::string& id, const std::string& user) = 0;
  // The service's own default of a type at a position (stored or replaced).
  virtual void PutDefaultFormula(const std::string& type, int position,
                                 const std::string& formula) = 0;

  // The user's tissue edits and overlays of a study, one JSON body each.
  virtual std::optional<std::string> Annotations(Annotation kind, const std::string& user,
                                                 const std::string& studyGuid) = 0;
  virtual void StoreAnnotations(Annotation kind, const std::string& user,
                                const std::string& studyGuid, const std::string& body) = 0;

  // Department tabs in their order.
  virtual std::vector<DOs::DepartmentInfo> Departments() = 0;
  virtual void PutDepartment(const DOs::DepartmentInfo& department, int position) = 0;

  // Attempts counted by a limiter (`scope`) per key, in unix microseconds: how many came
  // after `after`; and one more at `at`, forgetting the scope's attempts at or before
  // `expiredBy` and keeping at most the newest `keep` of the key.
  virtual int CountAttempts(const std::string& scope, const std::string& key, int64_t after) = 0;
  virtual void RecordAttempt(const std::string& scope, const std::string& key, int64_t at,
                             int64_t expiredBy, int keep) = 0;

  // The pending verification code of a phone (one at most).
  virtual std::optional<SmsCode> SmsCodeOf(const std::string& phone) = 0;
  virtual void PutSmsCode(const std::string& phone, const SmsCode& code) = 0;  // replaces
  virtual void DeleteSmsCode(const std::string& phone) = 0;

  // Markers of what has been seeded once.
  virtual bool Seeded(const std::string& key) = 0;
  virtual void MarkSeeded(const std::string& key) = 0;
};

class Storage {
 public:
  virtual ~Storage() = default;

  // Runs fn(StorageSession&) as one read; returns what fn returns.
  template <class F>
  auto Read(F&& fn) {
    return Run(false, std::forward<F>(fn));
  }
  // Runs fn(StorageSession&) in one write transaction, committed when fn returns and
  // rolled back when it throws.
  template <class F>
  auto Write(F&& fn) {
    return Run(true, std::forward<F>(fn));
  }

  // Every table's rows as text, in a stable order: equal texts, equal contents. The
  // limiters' counts (`attempts`) are left out: they record requests, not stored data.
  virtual std::string Snapshot() = 0;

 protected:
  virtual void Work(bool write, const std::function<void(StorageSession&)>& work) = 0;

 private:
  template <class F>
  auto Run(bool write, F&& fn) {
    using R = std::invoke_result_t<F&, StorageSession&>;
    if constexpr (std::is_void_v<R>) {
      Work(write, [&](StorageSession& s) { fn(s); });
    } else {
      std::optional<R> result;
      Work(write, [&](StorageSession& s) { result.emplace(fn(s)); });
      return std::move(*result);
    }
  }
};

}  // namespace Orvanta::Server
