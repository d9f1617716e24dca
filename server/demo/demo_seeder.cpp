/*
 * Fills the storage with reference tables, two demo accounts and a set of demo studies. Seed runs
 * the reference data first, then the accounts, then walks a list of study specs: each builds or
 * reuses a model, has its tissues encoded to files, gets a cover rendered and is finally recorded
 * in the database. Markers in the storage make a repeated run skip the tables and studies already
 * done, while accounts are looked up by id and phone. Model and cover files are named by the
 * SHA-256 of their content and written before the rows that refer to them.
 */
#include "server/demo/demo_seeder.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>

#include "core/text/hex.h"
#include "server/auth/random.h"
#include "server/auth/sms_service.h"
#include "server/demo/anatomy.h"
#include "server/demo/cover_image.h"
#include "server/storage/file_util.h"
#include "server/storage/study_store.h"
#include "server/storage/user_store.h"
#include "server/time_util.h"

namespace Orvanta::Server {
namespace {

using namespace Demo;

// Parts that form no valid date give DateTime::Min() instead of an error, the same value the
// sample patient uses for its birthday.
DateTime Date(int y, int mo, int d, int h = 0, int mi = 0) {
  return DateTime::FromParts(y, mo, d, h, mi).value_or(DateTime::Min());
}

// The sample patient departs from the ranges here: sex is -1, and height and weight are 0.
struct Patient {
  std::string name, pinyin, uid;
  int sex;  // 1 male, 0 female
  DateTime birthday;
  int height, weight;
};

// `key` must be unique and stay unchanged, since both the seeded marker and the study UID derive
// from it. `model` is a function so that meshes are built only for studies that still have to be
// seeded.
struct StudySpec {
  std::string key;
  std::string owner;  // "" for the sample study
  Patient patient;
  std::string displayName, studyName;
  int studyType;
  DateTime checkDate;
  int daysAgo;  // upload time before now
  std::function<StudyModel()> model;
  std::string modelKey;  // studies with the same key share their geometry
};

}  // namespace

DemoSeeder::DemoSeeder(ServerContext& context, DemoOptions options)
    : ctx_(context), options_(std::move(options)) {}

// Each table has its own marker, set after its rows, so one can be filled while the other is left
// alone. Changing the rows here has no effect on a storage that already carries the marker.
void DemoSeeder::SeedReferenceData(ServerContext& ctx) {
  ctx.storage.Write([](StorageSession& store) {
    if (!store.Seeded("departments")) {
      const char* rows[][3] = {
          {"1", "肝胆外科", "2"}, {"2", "骨科", "5"}, {"3", "胸外科", "1"}, {"4", "神经外科", "3"}};
      int position = 0;
      for (const auto& row : rows) {
        DOs::DepartmentInfo department;
        department.id = row[0];
        department.name = row[1];
        department.type = row[2];
        store.PutDepartment(department, position++);
      }
      store.MarkSeeded("departments");
    }
    if (!store.Seeded("default_formulas")) {
      // Standard liver volume (Urata, Vauthey, Heinemann), body surface area (Du Bois,
      // Mosteller, Stevenson) and the remnant ratios built on them.
      const char* rows[][2] = {
          {"SLV", "706.2*(0.007184*体重^0.425*身高^0.725)+2.4"},
          {"SLV", "1267.28*(0.007184*体重^0.425*身高^0.725)-794.41"},
          {"SLV", "1072.8*(0.007184*体重^0.425*身高^0.725)-345.7"},
          {"BSA", "0.007184*体重^0.425*身高^0.725"},
          {"BSA", "(身高*体重/3600)^0.5"},
          {"BSA", "0.0061*身高+0.0128*体重-0.1529"},
          {"RLV", "RLV/TLV*100"},
          {"RLV/SLV", "RLV/(706.2*(0.007184*体重^0.425*身高^0.725)+2.4)*100"},
          {"RLV/BW", "RLV/(体重*1000)*100"},
          {"SRLV", "RLV/(1267.28*(0.007184*体重^0.425*身高^0.725)-794.41)*100"},
      };
      // Counts positions separately for each formula name, starting at 0: the three SLV rows get
      // 0, 1 and 2, then the first BSA row starts again at 0.
      std::map<std::string, int> positions;
      for (const auto& row : rows) store.PutDefaultFormula(row[0], positions[row[0]]++, row[1]);
      store.MarkSeeded("default_formulas");
    }
  });
}

// Returns both accounts even when they already existed and were left untouched. All upload and
// creation times are computed from a single reading of the clock.
std::vector<DemoAccount> DemoSeeder::Seed() {
  SeedReferenceData(ctx_);
  const std::vector<DemoAccount> accounts = {{"demo01", "13800000001", "李医生", options_.password},
                                             {"demo02", "13800000002", "", options_.password}};
  const TimePoint now = ctx_.clock->Now();
  for (size_t i = 0; i < accounts.size(); ++i) {
    const DemoAccount& a = accounts[i];
    // A match on either the id or the phone number is enough to skip the account, so an existing
    // user is never overwritten here.
    const bool exists = ctx_.storage.Read([&](StorageSession& store) {
      return store.UserById(a.id).has_value() || store.PhoneTaken(a.phone);
    });
    if (exists) continue;
    UserRow row;
    row.info.id = a.id;
    row.info.phone = a.phone;
    row.info.name = a.name;
    row.info.role = "doctor";
    row.info.email = i == 0 ? "li.yisheng@example.com" : "";
    row.info.companyName = i == 0 ? "演示医院" : "";
    row.info.companyAddress = i == 0 ? "演示市健康路1号" : "";
    // The first account has signed in before; the second comes to the profile step.
    row.info.loginCount = i == 0 ? 1 : 0;
    row.info.createTime = LocalDateTime(now - std::chrono::hours(24 * (i == 0 ? 128 : 3)));
    // The hash is taken over the MD5 hex text of the password, not the password itself, so a later
    // check has to go through the same two steps.
    row.passwordHash = ctx_.hasher.Hash(Md5Hex(a.password));
    ctx_.storage.Write([&](StorageSession& store) { store.InsertUser(row); });
  }

  const int threads = options_.threads;
  const float coarsen = options_.coarsen;
  const Patient chen{"陈志强", "Chen Zhiqiang", "P20240312001", 1, Date(1962, 5, 17), 172, 70};
  const Patient wang{"王建国", "Wang Jianguo", "P20230806017", 1, Date(1958, 11, 2), 168, 66};
  const Patient liu{"刘淑芬", "Liu Shufen", "P20240105033", 0, Date(1957, 1, 20), 158, 61};
  const Patient zhao{"赵国华", "Zhao Guohua", "P20240220008", 1, Date(1953, 12, 8), 170, 78};
  const Patient sun{"孙丽", "Sun Li", "P20240401012", 0, Date(1970, 7, 15), 162, 55};
  const Patient zhou{"周明", "Zhou Ming", "P20240415002", 1, Date(1966, 9, 30), 176, 74};
  const Patient wu{"吴海燕", "Wu Haiyan", "P20240318021", 0, Date(1975, 4, 11), 160, 57};
  const Patient zheng{"郑立新", "Zheng Lixin", "P20240110045", 1, Date(1961, 3, 3), 174, 80};
  const Patient sample{"示例患者", "Shili Huanzhe", "DEMO-0001", -1, DateTime::Min(), 0, 0};

  // The inner lambda copies the seed, tumour scale and settings, because it runs long after this
  // call has returned.
  auto liver = [threads, coarsen](uint64_t seed, float tumour) {
    return [=] {
      LiverOptions o;
      o.tumourScale = tumour;
      o.threads = threads;
      o.coarsen = coarsen;
      return LiverStudy(seed, o);
    };
  };
  // Entries with the same modelKey must ask for the same geometry, as only the first one's
  // function is called: "liver" and "sample" share seed 1001 at scale 1.0, "hip" and "hip-b" share
  // seed 3003. The three folder studies use one seed with tumour scales 1.0, 0.7 and 0.45, so each
  // needs a key of its own.
  std::vector<StudySpec> specs = {
      {"liver", "demo01", chen, "肝脏肿瘤三维重建", "上腹部增强CT", 2, Date(2024, 3, 12, 9, 31), 20,
       liver(1001, 1.0f), "liver-a"},
      {"folder-1", "demo01", wang, "肝癌术前评估", "上腹部增强CT", 2, Date(2023, 8, 6, 10, 2), 60,
       liver(2002, 1.0f), "liver-b1"},
      {"folder-2", "demo01", wang, "消融术后3个月复查", "上腹部增强CT", 2,
       Date(2023, 11, 9, 14, 20), 40, liver(2002, 0.7f), "liver-b2"},
      {"folder-3", "demo01", wang, "消融术后6个月复查", "上腹部增强CT", 2, Date(2024, 2, 15, 8, 45),
       30, liver(2002, 0.45f), "liver-b3"},
      {"hip", "demo01", liu, "右髋关节置换规划", "骨盆及双髋CT", 5, Date(2024, 1, 5, 11, 12), 15,
       [=] { return HipStudy(3003, threads, coarsen); }, "hip"},
      {"knee", "demo01", zhao, "左膝关节置换规划", "左膝关节CT", 5, Date(2024, 2, 20, 16, 5), 10,
       [=] { return KneeStudy(4004, threads, coarsen); }, "knee"},
      {"lung", "demo01", sun, "肺结节三维重建", "胸部薄层CT", 1, Date(2024, 4, 1, 9, 0), 5,
       [=] { return LungStudy(5005, threads, coarsen); }, "lung"},
      {"liver-b", "demo02", wu, "肝脏三维重建", "上腹部增强CT", 2, Date(2024, 3, 18, 15, 40), 8,
       liver(6006, 0.8f), "liver-c"},
      {"hip-b", "demo02", zheng, "髋关节置换规划", "骨盆及双髋CT", 5, Date(2024, 1, 10, 10, 30), 6,
       [=] { return HipStudy(3003, threads, coarsen); }, "hip"},
      {"sample", "", sample, "示例数据：肝脏肿瘤", "上腹部增强CT", 2, Date(2023, 6, 1, 9, 0), 200,
       liver(1001, 1.0f), "liver-a"},
  };
  if (options_.large) {
    // Added only on request. Its cells are finer than the defaults, and the displayed skin takes
    // the place of the hidden face surface.
    specs.push_back({"large", "demo01", zhou, "全腹部高精度重建（性能测试）", "全腹部增强CT", 2,
                     Date(2024, 4, 15, 13, 25), 2,
                     [=] {
                       LiverOptions o;
                       o.coarsen = coarsen;
                       o.organCell = 1.2f;
                       o.vesselCell = 0.8f;
                       o.withFace = false;
                       o.skinCell = 0.7f;  // about 50 MB: the download test's file
                       o.threads = threads;
                       return LiverStudy(7007, o);
                     },
                     "large"});
  }

  // Holds the built models until Seed returns. Besides allowing reuse, this keeps the meshes alive
  // for the cover parts, which only point to them.
  std::map<std::string, std::shared_ptr<StudyModel>> models;
  for (const StudySpec& spec : specs) {
    const std::string marker = "demo.study." + spec.key;
    // Checked before the model is requested, so a study that is already present costs no mesh
    // generation.
    if (ctx_.storage.Read([&](StorageSession& store) { return store.Seeded(marker); })) continue;
    const auto started = std::chrono::steady_clock::now();
    // A reference into the map: a new key starts as a null pointer, and the assignment below
    // stores the model for later specs.
    std::shared_ptr<StudyModel>& model = models[spec.modelKey];
    if (!model) model = std::make_shared<StudyModel>(spec.model());

    StudyRow study;
    study.guid = Random::Guid();
    study.ownerId = spec.owner;
    study.isDefault = spec.owner.empty();
    // FNV-1a over the key, with unsigned wrap-around intended. The study UID therefore comes out
    // the same on each run, unlike the guid, which is drawn at random.
    uint32_t hash = 2166136261u;
    for (const char c : spec.key) hash = (hash ^ static_cast<uint8_t>(c)) * 16777619u;
    study.studyUID = "1.2.826.0.1.3680043.10.1." + std::to_string(hash);
    study.studyName = spec.studyName;
    study.patientUID = spec.patient.uid;
    study.patientName = spec.patient.name;
    study.patientPinYin = spec.patient.pinyin;
    study.displayName = spec.displayName;
    study.patientBirthday = spec.patient.birthday;
    study.patientSex = spec.patient.sex;
    study.checkDate = spec.checkDate;
    // The upload time moves with the day of seeding, while checkDate is fixed. A daysAgo of 20
    // means 480 hours before `now`.
    const TimePoint uploaded = now - std::chrono::hours(24 * spec.daysAgo);
    study.createTime = LocalDateTime(uploaded);
    study.createdAt = UnixMicros(uploaded);
    study.height = spec.patient.height;
    study.weight = spec.patient.weight;
    study.studyType = spec.studyType;
    study.surgeryType = model->surgeryType;
    study.generateInfo = model->generateInfo;

    std::vector<FileRow> files;
    std::vector<CoverPart> cover;
    size_t triangles = 0;
    for (const TissueModel& tissue : model->tissues) {
      auto [bytes, extension] = EncodeTissue(tissue);
      // Naming the blob by its checksum lets tissues with identical bytes share one file, within a
      // study or across studies. If the file exists, it is not written again.
      const std::string checksum = Text::Sha256Hex(bytes);
      const std::string blob = checksum + ".bin";
      if (!std::filesystem::exists(ctx_.filesDir / blob))
        WriteFileAtomically(
            ctx_.filesDir / blob,
            std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), 0600);
      FileRow file;
      DOs::TissueFileDescriptor& d = file.descriptor;
      d.id = Random::Guid();
      d.displayName = tissue.name;
      d.extension = extension;
      d.arStudyGUID = study.guid;
      d.uploadTime = study.createTime.ToString();
      d.fileSize = static_cast<int32_t>(bytes.size());
      d.checksum = checksum;
      d.groupType = static_cast<int32_t>(tissue.kind);
      d.tissueType = tissue.tissueType;
      d.level = tissue.level;
      // Eight characters hold '#', six hex digits and the terminator; alpha is left out. The
      // default 200, 200, 200 becomes #C8C8C8. Without colorText the descriptor's colour is not
      // set.
      if (tissue.colorText) {
        char text[8];
        std::snprintf(text, sizeof text, "#%02X%02X%02X", tissue.color[0], tissue.color[1],
                      tissue.color[2]);
        d.color = text;
      }
      d.volume = tissue.volumeCm3;
      d.ProsthesisInfo = tissue.prosthesisInfo;
      d.lesionInfo = tissue.lesionInfo;
      file.blob = blob;
      files.push_back(std::move(file));
      triangles += tissue.mesh.TriangleCount();
      // This affects the cover only: tissues left out here have still been stored as files above.
      // Meshes without vertices are left out too.
      const bool shown = tissue.kind != Kind::Face && tissue.kind != Kind::Needle &&
                         tissue.kind != Kind::Fiber && tissue.tissueType != 9;
      if (shown && !tissue.mesh.positions.empty()) cover.push_back({&tissue.mesh, tissue.color});
    }
    const std::vector<uint8_t> png = RenderCover(cover);
    // Covers are named by content as well, so studies with identical pictures share one file.
    study.coverImage = Text::Sha256Hex(png) + ".png";
    if (!std::filesystem::exists(ctx_.coversDir / study.coverImage))
      WriteFileAtomically(ctx_.coversDir / study.coverImage,
                          std::string_view(reinterpret_cast<const char*>(png.data()), png.size()),
                          0600);

    // Runs after the files are on disk, so a stop before this point leaves unused files but no
    // rows pointing to absent ones. The id has to be drawn before the study is inserted, and the
    // marker comes last, so that a study is marked only once its rows are in.
    ctx_.storage.Write([&](StorageSession& store) {
      study.id = store.NewStudyId();
      store.InsertStudy(study);
      int position = 0;
      for (const FileRow& file : files) store.InsertFile(study.guid, position++, file);
      store.MarkSeeded(marker);
    });
    if (options_.verbose) {
      // The time includes building the model, so a study that reuses one reports only encoding,
      // cover and storage.
      const double seconds =
          std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
      std::printf("demo study \"%s\": %zu files, %zu triangles (%.1f s)\n",
                  spec.displayName.c_str(), files.size(), triangles, seconds);
      std::fflush(stdout);
    }
  }
  return accounts;
}

}  // namespace Orvanta::Server
