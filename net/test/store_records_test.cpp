// The app's three local tables with the records the service sends, on a real file.
#include <SQLiteCpp/SQLiteCpp.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/record/json.h"
#include "net/records/ar_liver_volume_formula_model.h"
#include "net/records/tissue_file_info.h"
#include "store/arab.h"

namespace Orvanta {
namespace {

using DOs::ARLiverVolumeFormulaModel;
using DOs::TissueFileDescriptor;
using DOs::TissueFileInfo;
using ::testing::ElementsAre;
using Utilities::Arab;
using Utilities::ArabOptions;

// Covers the awkward inputs: two date formats, a null, an extension in capitals, and a lesionInfo
// that is itself JSON inside a string.
constexpr const char* kStudy = R"({
  "id": "5f0c", "arStudyGUID": "0123456789abcdef0123456789abcdef", "patientName": "王五",
  "patientBirthday": "1970-03-04T00:00:00", "checkDate": "2023-11-02 08:30:00",
  "height": 0, "studyType": 2, "generateInfo": null,
  "modelFileInfoList": [
    {"id": "f1", "displayName": "肝脏", "extension": ".PLY", "groupType": 0, "volume": 1502.25,
     "lesionInfo": null},
    {"id": "f2", "displayName": "肿瘤1", "extension": ".ply", "groupType": 3, "volume": 3.5,
     "lesionInfo": "{\"LD\":12.1}"}
  ]})";

// Reads the column names from SQLite's own table description, where column 1 of each row is the
// name. The table name is pasted into the statement, so pass fixed names only.
std::vector<std::string> Columns(Arab& arab, const std::string& table) {
  SQLite::Statement info(arab.Connection(), "PRAGMA table_info(" + table + ")");
  std::vector<std::string> names;
  while (info.executeStep()) names.push_back(info.getColumn(1).getString());
  return names;
}

class StoreRecordsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "orvanta-net-store-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    // Closes the store before its directory is deleted.
    arab_.reset();
    std::filesystem::remove_all(dir_);
  }
  Arab& Open() {
    // The new store is built before the assignment destroys the old one, so on a second call both
    // exist for a moment. References from an earlier call are then no longer valid.
    arab_ = std::make_unique<Arab>(ArabOptions{dir_, {}});
    return *arab_;
  }

  std::string dir_;
  std::unique_ptr<Arab> arab_;
};

TEST_F(StoreRecordsTest, AStudyAndItsFilesAreStoredWithoutTheirNotStoredFields) {
  const auto study = Json::FromJson<TissueFileInfo>(kStudy);
  {
    Arab& arab = Open();
    EXPECT_EQ(arab.Insert(study), 1);
    EXPECT_EQ(arab.InsertAll(study.modelFileInfoList), 2);
    // A second plain insert of the same study must throw, and the DeleteAll count of 1 at the end
    // confirms that no extra row was left.
    EXPECT_THROW(arab.Insert(study), SQLite::Exception);
  }
  // Opens the same directory again, so the rows checked below have to come from the file.
  Arab& arab = Open();
  TissueFileInfo expected = study;
  // The file list is not a column of the study's table, so a study read back has an empty one.
  expected.modelFileInfoList.clear();
  EXPECT_THAT(arab.Query<TissueFileInfo>().ToList(), ElementsAre(expected));
  const auto files = arab.Query<TissueFileDescriptor>("groupType=?", {3});
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].id, "f2");
  // The JSON gave f2 a lesionInfo, but that field is not stored, so it comes back unset.
  EXPECT_FALSE(files[0].lesionInfo.has_value());
  // 3.5 has an exact binary form, so comparing for equality holds.
  EXPECT_EQ(files[0].volume, 3.5f);
  EXPECT_EQ(arab.Query<TissueFileInfo>().ToList().at(0).patientBirthday,
            *DateTime::FromParts(1970, 3, 4));

  const auto studyColumns = Columns(arab, "TissueFileInfo");
  // Adding or removing a stored field of the record changes this count.
  EXPECT_EQ(studyColumns.size(), 18u);
  EXPECT_THAT(studyColumns, ::testing::Not(::testing::Contains("modelFileInfoList")));
  const auto fileColumns = Columns(arab, "TissueFileDescriptor");
  for (const char* absent : {"lesionInfo", "fileData", "tissueChangeInfo"}) {
    EXPECT_THAT(fileColumns, ::testing::Not(::testing::Contains(absent)));
  }
  EXPECT_THAT(fileColumns, ::testing::Contains("ProsthesisInfo"));

  // The clear-cache action.
  EXPECT_EQ(arab.DeleteAll<TissueFileInfo>(), 1);
  EXPECT_EQ(arab.DeleteAll<TissueFileDescriptor>(), 2);
}

TEST_F(StoreRecordsTest, FormulasAreKeptPerUserAndType) {
  const auto list = Json::FromJson<std::vector<ARLiverVolumeFormulaModel>>(
      R"([{"id":"a","userId":"u1","type":"RLV/BW","formula":"RLV/体重","isDefault":1},
          {"id":"b","userId":"u1","type":"SLV","formula":"身高*体重"},
          {"id":"c","userId":"u2","type":"RLV/BW","formula":"RLV"}])");
  Arab& arab = Open();
  EXPECT_EQ(arab.InsertAll(list), 3);
  auto changed = list[0];
  changed.formula = "RLV/体重*100";
  // InsertAll with an id already present replaces the row, whereas Insert threw above.
  EXPECT_EQ(arab.InsertAll(std::vector{changed}), 1);
  // One match with the new formula shows that the old row is gone; u2's formula of the same type
  // is filtered out.
  EXPECT_THAT(arab.Query<ARLiverVolumeFormulaModel>("userId=? and type=?", {"u1", "RLV/BW"}),
              ElementsAre(changed));
  auto edited = list[1];
  edited.formula = "身高";
  EXPECT_EQ(arab.UpdateAll(std::vector{edited}), 1);
  // A condition that matches nothing is no error and reports 0 rows.
  EXPECT_EQ(arab.Delete<ARLiverVolumeFormulaModel>("id=?", {"zzz"}), 0);
  EXPECT_EQ(arab.Delete<ARLiverVolumeFormulaModel>("id=?", {"c"}), 1);
  // With "c" deleted, the replaced "a" and the updated "b" remain. The query asks for no order, so
  // none is expected.
  EXPECT_THAT(arab.Query<ARLiverVolumeFormulaModel>().ToList(),
              ::testing::UnorderedElementsAre(changed, edited));
}

}  // namespace
}  // namespace Orvanta
