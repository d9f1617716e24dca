#pragma once
// The rows the service stores, shared by every storage backend.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "net/records/model_info.h"
#include "net/records/tissue_file_info.h"
#include "net/records/user_login_info.h"

namespace Orvanta::Server {

struct UserRow {
  DOs::UserLoginInfo info;  // pwd stays empty: tokens are not stored
  std::string passwordHash;
};

struct StudyRow {
  int32_t id = 0;
  std::string guid;
  std::string ownerId;  // "" for sample studies
  bool isDefault = false;
  std::string studyUID, studyName, patientUID, patientName, patientPinYin, displayName;
  DateTime patientBirthday;
  int32_t patientSex = 0;
  DateTime checkDate;
  DateTime createTime;
  int64_t createdAt = 0;  // unix microseconds, for ordering
  int32_t height = 0, weight = 0;
  std::string lesionInfo;
  int32_t studyType = 0, surgeryType = 0;
  std::string generateInfo;
  std::string coverImage;  // file name in the covers directory, or ""
  std::optional<int32_t> sourceStudyId;
};

struct FileRow {
  DOs::TissueFileDescriptor descriptor;  // without fileData and tissueChangeInfo
  std::string blob;                      // file name in the files directory
};

struct StudyFilter {
  std::optional<int32_t> studyType;       // nullopt: every department
  std::optional<std::string> key;         // substring of names and ids
  std::optional<std::string> patientUID;  // one patient's studies
  bool includeSamples = false;
};

// What deleting studies left without a study: the names of stored files and covers,
// which the caller deletes once the transaction has committed.
struct Orphans {
  std::vector<std::string> blobs;
  std::vector<std::string> covers;
};

enum class Annotation { TissueChanges, Overlays };

// One signed-in session as stored: the token only as its digest.
struct SessionRow {
  std::vector<uint8_t> tokenDigest;
  std::string userId, clientId, channel, softwareId;
  std::string loginTime;  // "yyyy-MM-dd HH:mm:ss"
  int64_t createdAt = 0;  // unix microseconds
  int64_t expiresAt = 0;
};

// A pending verification code: only its keyed digest is stored.
struct SmsCode {
  std::vector<uint8_t> keyedDigest;
  int64_t expiresAt = 0;  // unix microseconds
  int wrongTries = 0;
};

struct SignIn {
  std::string clientId;
  std::string loginTime;  // "yyyy-MM-dd HH:mm:ss"
};

}  // namespace Orvanta::Server
