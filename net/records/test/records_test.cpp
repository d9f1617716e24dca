/*
 * Tests the records through JSON texts shaped like the service's answers. The samples at the top
 * are decoded with FromJson, written back with ToJson and then examined field by field; the later
 * tests build small records of their own for null handling, fields kept out of JSON, expiry, text
 * forms and the attaching of edits. The last part replaces the JSON code with a collecting
 * visitor, to check the table markers that visit passes along. The tests share only constant
 * samples and helper functions, so they can run in any order.
 */
#include "net/records/records.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/record/json.h"

namespace Orvanta::DOs {
namespace {

using Json::FromJson;
using Json::Nulls;
using Json::ToJson;

// Complete samples in field order, as the service sends them: decoding and writing
// back with nulls must give the very same text.
const char* const kUser =
    R"({"id":"6b1f0c2e9d3a4f5e8a7b6c5d4e3f2a1b","phone":"13800138000","name":"李医生",)"
    R"("pwd":"tk_2f9c0a7e","role":"doctor","departmentID":"dep01","logo":"/logo/6b1f.png",)"
    R"("age":41,"sex":1,"day":0,"email":"li@example.org","companyName":"第一医院",)"
    R"("companyAddress":"健康路 1 号","loginCount":3,"createTime":"2022-11-03 08:15:00"})";

// The closing departmentType is null because writing with nulls puts out each JSON member of the
// record, including the one the client fills in.
const char* const kModelData =
    R"({"num":2,"fileNum":1,"studyList":[{"count":1,"age":56,"arStudies":{"id":1024,)"
    R"("arStudyGUID":"0d4c6e8a1b2f4c3d9e8f7a6b5c4d3e2f","studyUID":"1.2.840.113619.2.55",)"
    R"("studyName":"腹部CT","patientUID":"P000123","patientName":"王某","displayName":"肝脏重建",)"
    R"("patientNamePinYin":"wang mou","patientBirthday":"1967-04-12 00:00:00","patientSex":1,)"
    R"("checkDate":"2023-03-15 09:30:00","userID":"6b1f0c2e9d3a4f5e8a7b6c5d4e3f2a1b",)"
    R"("createTime":"2023-03-16 10:00:00","height":172,"weight":68,"lesionInfo":null,)"
    R"("studyType":2,"coverImage":"/cover/0d4c.png","isdefault":0}}],)"
    R"("departmentType":null})";

// The year 1 birthday must come back as the same text, and the empty lesionInfo must stay ""
// although null members stand around it.
const char* const kFolder =
    R"({"Count":1,"ArStudies":[{"id":7,"arStudyGUID":"a1","studyUID":null,"studyName":null,)"
    R"("patientUID":"P1","patientName":"赵某","displayName":"膝关节","patientNamePinYin":null,)"
    R"("patientBirthday":"0001-01-01 00:00:00","patientSex":0,"checkDate":"2024-01-02 03:04:05",)"
    R"("userID":"u1","createTime":"2024-01-02 03:04:05","height":0,"weight":0,"lesionInfo":"",)"
    R"("studyType":5,"coverImage":null,"isdefault":1}]})";

const char* const kDepartments =
    R"([{"id":"1","name":"肝胆外科","type":"2"},{"id":"2","name":"骨科","type":"5"}])";

// InitTime has no place in this sample, since it is never written to JSON.
const char* const kSms = R"({"phone":"13800138000","code":"","expireTime":5})";

const char* const kSso = R"([{"ClientId":"0A1B2C3D4E5F","LoginTime":"2024-05-06 07:08:09"},)"
                         R"({"ClientId":"AABBCCDDEEFF","LoginTime":null}])";

// The generateInfo here is the four-letter string "null", not a JSON null. The lesionInfo of the
// second file is a string holding escaped JSON, so the outer decoding must leave it as text. Whole
// floats are spelled with a decimal point, as in 3.0, because the writer prints them so.
const char* const kTissueFileInfo =
    R"({"id":"f3e2d1c0b9a84756a5b4c3d2e1f00112","arStudyGUID":"0d4c6e8a1b2f4c3d9e8f7a6b5c4d3e2f",)"
    R"("studyUID":"1.2.840.113619.2.55","studyName":"腹部CT","patientUID":"P000123",)"
    R"("patientName":"王某","patientPinYin":"wang mou","displayName":"肝脏重建",)"
    R"("patientBirthday":"1967-04-12 00:00:00","patientSex":1,"checkDate":"2023-03-15 09:30:00",)"
    R"("userID":"6b1f","createTime":"2023-03-16 10:00:00","height":172,"weight":68,)"
    R"("studyType":2,"surgeryType":0,"generateInfo":"null","modelFileInfoList":[)"
    R"({"id":"9a8b7c6d5e4f40312a1b2c3d4e5f6071","displayName":"肝脏","extension":".ply",)"
    R"("path":"/files/2023/liver.ply","arStudyGUID":"0d4c6e8a1b2f4c3d9e8f7a6b5c4d3e2f",)"
    R"("uploadTime":"2023-03-16 10:00:00","fileSize":1048576,"checksum":"5d41402abc4b2a76",)"
    R"("groupType":0,"tissueType":1,"level":1,"color":"#C86464","volume":1425.5,)"
    R"("ProsthesisInfo":null,"lesionInfo":null,"tissueChangeInfo":null},)"
    R"({"id":"1b2c3d4e5f60718293a4b5c6d7e8f901","displayName":"肿瘤1","extension":".PLY",)"
    R"("path":"/files/2023/t1.ply","arStudyGUID":"0d4c6e8a1b2f4c3d9e8f7a6b5c4d3e2f",)"
    R"("uploadTime":"2023-03-16 10:00:00","fileSize":20480,"checksum":"7d793037a0760186",)"
    R"("groupType":3,"tissueType":9,"level":2,"color":null,"volume":3.0,"ProsthesisInfo":null,)"
    R"("lesionInfo":"{\"LD\":21.4,\"PD\":15.2,\"MaxCT\":182.0,\"MinCT\":-12.0,\"MeanCT\":64.3,)"
    R"(\"MaxSliceArea\":2.75}","tissueChangeInfo":{"name":"肿瘤1","modifiedName":"病灶A",)"
    R"("color":[200,100,100,255],"modifiedColor":null}}]})";

// Colour lists and nulls are mixed here to show that an absent list is written as null and not as
// [].
const char* const kTissueChange =
    R"({"userID":"6b1f","arStudyGUID":"0d4c","tissueChangeInfos":[)"
    R"({"name":"肝脏","modifiedName":null,"color":null,"modifiedColor":[255,0,0,127]},)"
    R"({"name":"穿刺针0","modifiedName":"针A","color":null,"modifiedColor":null}]})";

// One point has a null pID and the other has "p2", while both have id 0, so a repeated id must
// pass through unchanged.
const char* const kOverlays =
    R"({"arStudyGUID":"0d4c","overlays":[{"uid":"5e6f7a8b9c0d4e1fa2b3c4d5e6f70819",)"
    R"("arStudyGUID":"0d4c","name":"Line","desc":null,"points":[)"
    R"({"pID":null,"id":0,"uid":"5e6f","arStudyGUID":"0d4c","px":0.0123,"py":-0.045,"pz":0.2,)"
    R"("sx":1.0,"sy":0.0,"sz":0.0,"rx":0.0,"ry":1.0,"rz":0.0},)"
    R"({"pID":"p2","id":0,"uid":"5e6f","arStudyGUID":"0d4c","px":0.05,"py":-0.03,"pz":0.19,)"
    R"("sx":1.0,"sy":0.0,"sz":0.0,"rx":0.6,"ry":0.8,"rz":0.0}]}]})";

const char* const kProsthesis =
    R"({"FactoryName":"华骨","Type":"髋臼杯","Size":"52","Description":""})";

// Includes one figure at -10000.0, which has to pass through as an ordinary number.
const char* const kHip =
    R"({"PatientAge":"63","OperationSide":"左","ImageNum":"412","HipCupAnteversion":15.2,)"
    R"("HipCupInclination":40.0,"HipCupConverage":0.853,"HipCup2CenterDis":3.25,)"
    R"("FemurLegLengthDiffBefore":-8.4,"FemurLegLengthDiffAfter":0.6,)"
    R"("FemurCombinedOffsetBefore":-3.04,"FemurCombinedOffsetAfter":1.0,)"
    R"("FemurAnteVersionBefore":-10000.0,"FemurAnteVersionAfter":12.25})";

const char* const kKnee =
    R"({"PatientAge":"70","OperationSide":"右","ImageNum":"388","EstimatedCartilage":true,)"
    R"("MechanicalAxisAngleBefore":-7.5,"MechanicalAxisAngleAfter":0.0,)"
    R"("FMDisOsteotomyThickness":8.5,"FLDisOsteotomyThickness":6.0,)"
    R"("TMOsteotomyThickness":9.0,"TLOsteotomyThickness":-10000.0,)"
    R"("MDOTotalThickness":17.5,"LDOTotalThickness":15.0,"FMPosOsteotomyThickness":9.5,)"
    R"("FLPosOsteotomyThickness":7.0,"MPOTotalThickness":18.5,"LPOTotalThickness":16.0})";

const char* const kFormulas =
    R"([{"id":"11","userId":"6b1f","type":"SLV","formula":"706.2*体表面积+2.4","isDefault":1},)"
    R"({"id":"12","userId":"6b1f","type":"RLV/BW","formula":"RLV/体重","isDefault":0}])";

// Makes two trips. The first writes nulls and demands the very same text, which pins member names,
// their order and the spelling of numbers. The second leaves nulls out and compares records, which
// shows that a missing member decodes like a null one.
template <class T>
void ExpectExactRoundTrip(const char* sample) {
  // Failures in this template all report the same few lines; the trace adds the sample that was
  // being checked.
  SCOPED_TRACE(sample);
  const T decoded = FromJson<T>(sample);
  EXPECT_EQ(ToJson(decoded, Nulls::Write), sample);
  T again = FromJson<T>(ToJson(decoded, Nulls::Omit));
  // InitTime is taken from the clock when a record is made and is not in the JSON, so two
  // decodings can differ in it. The constexpr test keeps this line from being compiled for records
  // without that member.
  if constexpr (std::is_same_v<T, SmsInfo>) again.InitTime = decoded.InitTime;  // local clock
  EXPECT_EQ(again, decoded);
}

TEST(Records, EveryRecordRoundTripsTheServiceSample) {
  ExpectExactRoundTrip<UserLoginInfo>(kUser);
  ExpectExactRoundTrip<ModelDataInfo>(kModelData);
  ExpectExactRoundTrip<FloderDetail>(kFolder);
  ExpectExactRoundTrip<std::vector<DepartmentInfo>>(kDepartments);
  ExpectExactRoundTrip<SmsInfo>(kSms);
  ExpectExactRoundTrip<std::vector<SSOInfo>>(kSso);
  ExpectExactRoundTrip<TissueFileInfo>(kTissueFileInfo);
  ExpectExactRoundTrip<TissueChange>(kTissueChange);
  ExpectExactRoundTrip<AROverlayListModel>(kOverlays);
  ExpectExactRoundTrip<ProsthesisInfo>(kProsthesis);
  ExpectExactRoundTrip<HipGenerateInfo>(kHip);
  ExpectExactRoundTrip<KneeGenerateInfo>(kKnee);
  ExpectExactRoundTrip<std::vector<ARLiverVolumeFormulaModel>>(kFormulas);
}

TEST(Records, SampleValuesLandInTheirFields) {
  const auto user = FromJson<UserLoginInfo>(kUser);
  EXPECT_EQ(user.name, "李医生");
  EXPECT_EQ(user.loginCount, 3);
  EXPECT_EQ(user.createTime, DateTime::FromParts(2022, 11, 3, 8, 15));
  EXPECT_EQ(user.token(), "Bearer tk_2f9c0a7e");
  EXPECT_EQ(UserLoginInfo{}.token(), "Bearer ");

  const auto page = FromJson<ModelDataInfo>(kModelData);
  // ASSERT ends the test here if the size is wrong, before the element access below could go out
  // of range.
  ASSERT_EQ(page.studyList.size(), 1u);
  const ModelInfo& study = page.studyList[0].arStudies;
  EXPECT_EQ(study.id, 1024);
  EXPECT_EQ(study.studyType, 2);
  EXPECT_EQ(study.patientBirthday, DateTime::FromParts(1967, 4, 12));
  // A JSON null gives an optional without a value, not an empty string.
  EXPECT_FALSE(study.lesionInfo.has_value());

  const auto info = FromJson<TissueFileInfo>(kTissueFileInfo);
  ASSERT_EQ(info.modelFileInfoList.size(), 2u);
  const auto& lesion = info.modelFileInfoList[1];
  EXPECT_EQ(lesion.volume, 3.0f);
  EXPECT_FALSE(lesion.color.has_value());
  ASSERT_TRUE(lesion.tissueChangeInfo.has_value());
  // The extra parentheses keep the preprocessor from splitting the macro arguments at the commas
  // inside the braces.
  EXPECT_EQ(lesion.tissueChangeInfo->color, (std::vector<int32_t>{200, 100, 100, 255}));
  // JSON texts inside the records decode into their own records.
  const auto figures = FromJson<FcousInfo>(*lesion.lesionInfo);
  // 21.4 has no exact binary form, so this holds only if the decoder yields the same float as the
  // literal 21.4f.
  EXPECT_EQ(figures.LD, 21.4f);
  EXPECT_EQ(figures.MinCT, -12.0f);
  EXPECT_EQ(FromJson<ProsthesisInfo>(kProsthesis).Size, "52");
  EXPECT_EQ(FromJson<HipGenerateInfo>(kHip).FemurAnteVersionBefore, -10000.0);
  EXPECT_TRUE(FromJson<KneeGenerateInfo>(kKnee).EstimatedCartilage);
}

TEST(Records, MemberNamesInAnyCase) {
  // Besides the mixed case, this text has a member no field matches, which must be skipped along
  // with its array, and a date in the form with T, a fraction and an offset.
  const auto study = FromJson<ModelInfo>(
      R"({"ID":3,"ArStudyGuid":"g","PATIENTNAME":"钱某","DisplayName":"d","StudyType":5,)"
      R"("IsDefault":1,"CheckDate":"2023-03-15T09:30:00.000+08:00","unknownMember":[1]})");
  EXPECT_EQ(study.id, 3);
  EXPECT_EQ(study.arStudyGUID, "g");
  EXPECT_EQ(study.patientName, "钱某");
  EXPECT_EQ(study.studyType, 5);
  EXPECT_EQ(study.isdefault, 1);
  // The expected time is the 09:30 of the text; the zero fraction and the +08:00 offset do not
  // shift it.
  EXPECT_EQ(study.checkDate, DateTime::FromParts(2023, 3, 15, 9, 30));
  // No birthday given: the minimum date of year 1.
  EXPECT_TRUE(study.patientBirthday.IsMin());
  EXPECT_EQ(study.patientBirthday.Year(), 1);

  // The reverse case: the fields begin with capitals and the JSON names are in lower case.
  const auto folder = FromJson<FloderDetail>(R"({"count":2,"arstudies":[{"id":1},{"id":2}]})");
  EXPECT_EQ(folder.Count, 2);
  ASSERT_EQ(folder.ArStudies.size(), 2u);
  EXPECT_EQ(folder.ArStudies[1].id, 2);
  EXPECT_EQ(FromJson<SSOInfo>(R"({"clientid":"X"})").ClientId, "X");
  EXPECT_EQ(FromJson<ARLiverVolumeFormulaModel>(R"({"USERID":"u","ISDEFAULT":1})").isDefault, 1);
}

TEST(Records, WrongTypesNameTheMember) {
  try {
    // The studyType sits in a record inside a list element, so the message has to carry the whole
    // path. The quoted "2" is refused, not converted to a number.
    FromJson<ModelDataInfo>(R"({"studyList":[{"arStudies":{"studyType":"2"}}]})");
    // Reached only when FromJson returns normally; without it a decoder that accepts the string
    // would pass.
    FAIL() << "no error";
  } catch (const Json::DecodeError& e) {
    EXPECT_STREQ(e.what(), "$.studyList[0].arStudies.studyType: expected integer, got string");
  }
  // One wrong element is enough to reject the whole colour list.
  EXPECT_THROW(FromJson<TissueChangeInfo>(R"({"modifiedColor":[255,0,"0",1]})"), Json::DecodeError);
  EXPECT_THROW(FromJson<AROverlayPointModel>(R"({"px":"0.1"})"), Json::DecodeError);
}

TEST(Records, SaveBodiesKeepNullsAndOrder) {
  TissueChange change{};
  change.userID = "u1";
  change.arStudyGUID = "g1";
  TissueChangeInfo edit{};
  edit.name = "肝脏";
  edit.modifiedColor = std::vector<int32_t>{255, 0, 0, 127};
  change.tissueChangeInfos = {edit};
  // With Nulls::Write the members left unset appear as null, in the order of the visit calls and
  // not in the order they were assigned above.
  EXPECT_EQ(ToJson(change, Nulls::Write),
            R"({"userID":"u1","arStudyGUID":"g1","tissueChangeInfos":[{"name":"肝脏",)"
            R"("modifiedName":null,"color":null,"modifiedColor":[255,0,0,127]}]})");

  AROverlayModel line{};
  line.uid = "u";
  line.name = "Line";
  EXPECT_EQ(ToJson(line, Nulls::Write),
            R"({"uid":"u","arStudyGUID":null,"name":"Line","desc":null,"points":[]})");
  // Omit drops the absent arStudyGUID and desc but keeps points, since an empty list is not a
  // null.
  EXPECT_EQ(ToJson(line, Nulls::Omit), R"({"uid":"u","name":"Line","points":[]})");
}

TEST(Records, NotJsonFieldsStayOutOfJson) {
  TissueFileDescriptor d{};
  d.id = "x";
  d.fileData = {1, 2, 3};
  // fileData is filled and nulls are written, so its absence can only come from the NoJson marker.
  // lesionInfo has no value and is marked NotStored, yet it appears: that marker concerns the
  // table, not the JSON.
  const auto json = Json::Encode(d, Nulls::Write);
  EXPECT_FALSE(json.contains("fileData"));
  EXPECT_TRUE(json.contains("lesionInfo"));
  // NoJson holds for reading too: the member in the text is ignored and the buffer stays empty.
  EXPECT_TRUE(FromJson<TissueFileDescriptor>(R"({"fileData":[9]})").fileData.empty());

  // The text offers an InitTime in the year 2000; a later year shows that it was ignored and the
  // clock was used.
  const auto sms = FromJson<SmsInfo>(R"({"expireTime":5,"InitTime":"2000-01-01 00:00:00"})");
  EXPECT_GT(sms.InitTime.Year(), 2000);
  EXPECT_FALSE(Json::Encode(sms).contains("InitTime"));
}

TEST(Records, SmsExpiresMinutesAfterCreation) {
  // Creating the record reads the clock, so readings before and after enclose InitTime. The
  // comparisons allow equality because the clock may not advance in between.
  const DateTime before = DateTime::Now();
  SmsInfo sms{};
  const DateTime after = DateTime::Now();
  EXPECT_GE(sms.InitTime, before);
  EXPECT_LE(sms.InitTime, after);
  // A fixed time makes the sum checkable: 23:58 on the last day of 2024 plus 5 minutes crosses
  // midnight and the year, giving 00:03 on 1 January 2025.
  sms.InitTime = *DateTime::FromParts(2024, 12, 31, 23, 58);
  sms.expireTime = 5;
  EXPECT_EQ(sms.ExpireTime().ToString(), "2025-01-01 00:03:00");
  // Zero minutes is a valid span: the expiry is then the creation time itself.
  sms.expireTime = 0;
  EXPECT_EQ(sms.ExpireTime(), sms.InitTime);
}

TEST(Records, TextForms) {
  TissueFileDescriptor d{};
  d.id = "9a8b";
  d.groupType = 3;
  d.lesionInfo = R"({"LD":2})";
  d.color = "#FF0000";
  d.volume = 3.25f;
  // The lesion JSON is printed as it stands, quotes included. The uneven spacing around the equals
  // signs is part of the expected form.
  EXPECT_EQ(d.ToString(),
            R"(id = 9a8b, groupType = 3, lesionInfo = {"LD":2}, color=#FF0000, volume=3.25)");
  EXPECT_EQ(TissueFileDescriptor{}.ToString(),
            "id = , groupType = 0, lesionInfo = , color=, volume=0");

  // The values are given by position, so they depend on the order in which FcousInfo declares its
  // members.
  const FcousInfo f{21.4f, 15.2f, 182, -12, 64.3f, 2.75f};
  EXPECT_EQ(f.ToString(),
            "LD = 21.4, PD = 15.2, MaxCT = 182, MinCT=-12, MeanCT=64.3, MaxSliceArea = 2.75");

  AROverlayModel overlay{};
  overlay.uid = "5e6f";
  overlay.arStudyGUID = "0d4c";
  overlay.name = "Line";
  EXPECT_EQ(overlay.ToString(), "uid:5e6f, arStudyGUID:0d4c, name:Line, desc:");

  AROverlayPointModel p{};
  // Given a visible value so that the comparison below would fail if ToString printed it.
  p.pID = "not printed";
  p.id = 7;
  p.uid = "5e6f";
  p.arStudyGUID = "0d4c";
  p.px = 0.0123f;
  p.py = -0.045f;
  p.pz = 0.2f;
  p.sx = 1;
  p.rx = 0.6f;
  p.ry = 0.8f;
  EXPECT_EQ(p.ToString(),
            "id:7, uid:5e6f, arStudyGUID:0d4c, px:0.0123, py:-0.045, pz:0.2, sx:1, sy:0, sz:0, "
            "rx:0.6, ry:0.8, rz:0");

  EXPECT_EQ(FromJson<ProsthesisInfo>(kProsthesis).ToString(),
            "FactoryName = 华骨, Type = 髋臼杯, Size = 52, Description=");

  const auto formulas = FromJson<std::vector<ARLiverVolumeFormulaModel>>(kFormulas);
  EXPECT_EQ(formulas[0].ToString(),
            "id = 11, userId = 6b1f, type = SLV, formula = 706.2*体表面积+2.4, isDefault = 1");
}

// Builds a study whose descriptors have nothing but a displayName, in the order given; that is the
// only descriptor field the matching looks at.
TissueFileInfo StudyWith(const std::vector<std::string>& names) {
  TissueFileInfo info{};
  for (const auto& name : names) {
    TissueFileDescriptor d{};
    d.displayName = name;
    info.modelFileInfoList.push_back(d);
  }
  return info;
}

// The colours stay absent; the tests tell edits apart by modifiedName.
TissueChangeInfo Edit(const std::string& name, const std::string& newName) {
  TissueChangeInfo edit{};
  edit.name = name;
  edit.modifiedName = newName;
  return edit;
}

TEST(Records, AttachingSavedEdits) {
  const std::vector<std::string> names = {"肝脏", "门静脉", "肝动脉", "肿瘤1", "穿刺针"};
  {
    auto info = StudyWith(names);
    std::vector<TissueChangeInfo> edits;
    // The edits run in reverse order with equal counts, so pairing by position would give the
    // first file the edit of the last. Only a match by name passes.
    for (auto it = names.rbegin(); it != names.rend(); ++it) edits.push_back(Edit(*it, *it + "'"));
    info.setTissueChangeInfos(edits);
    for (const auto& d : info.modelFileInfoList) {
      // ASSERT, because the next line dereferences the optional.
      ASSERT_TRUE(d.tissueChangeInfo.has_value());
      EXPECT_EQ(d.tissueChangeInfo->modifiedName, *d.displayName + "'");
    }
  }
  {
    // Six edits for five files (a needle file built two objects): the names still match.
    auto info = StudyWith(names);
    std::vector<TissueChangeInfo> edits;
    for (const auto& n : names) edits.push_back(Edit(n, n + "*"));
    // This name only extends that of the last file by one character, so it must attach to nothing.
    edits.push_back(Edit("穿刺针1", "x"));
    info.setTissueChangeInfos(edits);
    for (const auto& d : info.modelFileInfoList) {
      ASSERT_TRUE(d.tissueChangeInfo.has_value());
      EXPECT_EQ(d.tissueChangeInfo->modifiedName, *d.displayName + "*");
    }
    info.setTissueChangeInfos(std::nullopt);  // no list: what was attached stays
    for (const auto& d : info.modelFileInfoList) EXPECT_TRUE(d.tissueChangeInfo.has_value());
  }
  {
    // Duplicates: the first wins; names compare exactly; a descriptor without a match
    // loses an edit it had.
    auto info = StudyWith({"A", "b", "c"});
    // An edit from before the call, whose name has no entry in the new list, so it must be gone
    // afterwards.
    info.modelFileInfoList[2].tissueChangeInfo = Edit("c", "old");
    info.setTissueChangeInfos(
        std::vector<TissueChangeInfo>{Edit("A", "first"), Edit("A", "second"), Edit("B", "case")});
    EXPECT_EQ(info.modelFileInfoList[0].tissueChangeInfo->modifiedName, "first");
    EXPECT_FALSE(info.modelFileInfoList[1].tissueChangeInfo.has_value());
    EXPECT_FALSE(info.modelFileInfoList[2].tissueChangeInfo.has_value());
  }
}

// A visitor that ignores the values and records each member's name under the markers it carries.
// The default for markers is needed because visit passes only a name and a member for unmarked
// fields.
struct MarkerCollector {
  std::vector<std::string> primary, unique, notStored, all;
  template <class T>
  void operator()(std::string_view name, T&, Field markers = Field::None) {
    all.emplace_back(name);
    // Separate tests rather than a chain, since markers can be combined with | and one member may
    // belong in more than one list.
    if (Has(markers, Field::PrimaryKey)) primary.emplace_back(name);
    if (Has(markers, Field::Unique)) unique.emplace_back(name);
    if (Has(markers, Field::NotStored)) notStored.emplace_back(name);
  }
};

template <class T>
MarkerCollector MarkersOf() {
  MarkerCollector collector;
  // A default-constructed record is enough, because names and markers do not depend on the values.
  ConstVisit(T{}, collector);
  return collector;
}

using Names = std::vector<std::string>;

TEST(Records, TableMarkersOfTheStoredRecords) {
  const auto info = MarkersOf<TissueFileInfo>();
  EXPECT_EQ(info.primary, Names{"id"});
  EXPECT_EQ(info.unique, Names{"arStudyGUID"});
  EXPECT_EQ(info.notStored, Names{"modelFileInfoList"});
  // Counts every visit call, the unstored list included, so adding a member to the record means
  // updating this number.
  EXPECT_EQ(info.all.size(), 19u);

  const auto descriptor = MarkersOf<TissueFileDescriptor>();
  EXPECT_EQ(descriptor.primary, Names{"id"});
  EXPECT_TRUE(descriptor.unique.empty());
  // fileData carries NoJson as well; Has must still find NotStored in the combined value. With
  // these three taken out, 14 of the 17 members remain for the table.
  EXPECT_EQ(descriptor.notStored, (Names{"lesionInfo", "fileData", "tissueChangeInfo"}));
  EXPECT_EQ(descriptor.all.size(), 17u);

  const auto formula = MarkersOf<ARLiverVolumeFormulaModel>();
  EXPECT_EQ(formula.primary, Names{"id"});
  EXPECT_TRUE(formula.unique.empty());
  EXPECT_TRUE(formula.notStored.empty());
  EXPECT_EQ(formula.all, (Names{"id", "userId", "type", "formula", "isDefault"}));

  // The names come from each record's TypeName text, so renaming a struct alone would not change
  // them.
  EXPECT_EQ(RecordTypeName<TissueFileInfo>(), "TissueFileInfo");
  EXPECT_EQ(RecordTypeName<TissueFileDescriptor>(), "TissueFileDescriptor");
  EXPECT_EQ(RecordTypeName<ARLiverVolumeFormulaModel>(), "ARLiverVolumeFormulaModel");
}

}  // namespace
}  // namespace Orvanta::DOs
