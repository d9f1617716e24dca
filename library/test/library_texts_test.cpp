// The texts of the library pages and the clear-cache walk.
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>

#include <algorithm>
#include <fstream>

#include "library/cache_cleaner.h"
#include "library/library_texts.h"

namespace Orvanta::Library {
namespace {

// The time of day is fixed at noon, so the cases below differ by calendar date alone.
DateTime At(int y, int m, int d) {
  return DateTime::FromParts(y, m, d, 12, 0, 0).value();
}

TEST(LibraryTextsTest, NameAndAgeLine) {
  DOs::ModelInfo study;
  study.patientName = "王芳";
  // 2024 - 1970 is 54, and one year comes off until 5 December is reached: 20 November and 1
  // December give 53, 20 December gives 54.
  study.patientBirthday = At(1970, 12, 5);
  // Born in December: one year younger in November than in December.
  EXPECT_EQ(NameAndAgeText(study, At(2024, 11, 20)), "王芳  <color=#C9D3E6>53岁</color>");
  EXPECT_EQ(NameAndAgeText(study, At(2024, 12, 20)), "王芳  <color=#C9D3E6>54岁</color>");
  // In the birth month the day counts.
  EXPECT_EQ(NameAndAgeText(study, At(2024, 12, 1)), "王芳  <color=#C9D3E6>53岁</color>");
  // Year 1: no birthday known, the name alone (empty without one).
  study.patientBirthday = DateTime::Min();
  EXPECT_EQ(NameAndAgeText(study, At(2024, 12, 20)), "王芳");
  // With the birthday still at year 1, neither part is left to show and the result is an empty
  // string, without stray spaces or colour tags.
  study.patientName.reset();
  EXPECT_EQ(NameAndAgeText(study, At(2024, 12, 20)), "");
  EXPECT_EQ(TimeText(DateTime::FromParts(2024, 3, 12, 9, 31, 0).value()), "2024-03-12 09:31:00");
}

TEST(LibraryTextsTest, UserLineAndCacheQuestion) {
  DOs::UserLoginInfo user;
  user.phone = "13812345678";
  // With no name set, the phone stands in: its first three and last four digits stay, the middle
  // four are masked.
  EXPECT_EQ(DisplayName(user), "138****5678");
  // An empty name counts as no name, so the masked phone is shown again.
  user.name = "";
  EXPECT_EQ(DisplayName(user), "138****5678");
  user.name = "李医生";
  EXPECT_EQ(DisplayName(user), "李医生");
  // Counts the days between the two dates without the starting day: 1 to 31 January is 30.
  EXPECT_EQ(UseDayText(At(2024, 1, 1), At(2024, 1, 31)), "使用览晰3D已经30天了");
  // Year 1 means no known start and must give 0, not the days since year 1.
  EXPECT_EQ(UseDayText(DateTime::Min(), At(2024, 1, 31)), "使用览晰3D已经0天了");
  // 5767168 / 1048576 is 5.5; the fraction is cut off, not rounded.
  EXPECT_EQ(ClearCacheQuestion(5767168), "当前缓存5MB,\n是否确认清除缓存？");
  // One byte short of 1048576, so still 0MB.
  EXPECT_EQ(ClearCacheQuestion(1048575), "当前缓存0MB,\n是否确认清除缓存？");
  EXPECT_EQ(ArchiveTitle(12), "所有存档（12）");
  EXPECT_EQ(SelectionTitle(2), "已选择2项");
}

// The temporary stream is closed at the end of its statement, so the bytes are on disk before a
// caller measures the directory.
void Write(const std::filesystem::path& path, size_t bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << std::string(bytes, 'x');
}

TEST(CacheCleanerTest, ClearsStudiesAndFilesButKeepsTheDatabaseByItsName) {
  // On the desktop the data directory itself carries the app's name.
  const auto dir = std::filesystem::temp_directory_path() /
                   ("Orvanta-cache-test-" + std::to_string(::getpid())) / "Orvanta";
  // Leftovers of an earlier run under the same process id would add to the sizes expected below.
  std::filesystem::remove_all(dir.parent_path());
  Write(dir / "Orvanta.db", 4096);
  Write(dir / "Orvanta.db-wal", 1000);
  Write(dir / "Orvanta.db-shm", 100);
  // Starts with the app's name like the database does, but must be deleted: sharing that prefix is
  // not enough to be kept.
  Write(dir / "OrvantaNotes.txt", 10);
  Write(dir / "cover.png", 20);
  // Takes what the other six files leave of 5767168: they hold 6226 bytes, the nested file's 1000
  // among them, so this one gets 5760942.
  Write(dir / "0a1b2c" / "d3e4f5", 5767168 - 4096 - 1000 - 100 - 10 - 20 - 1000);
  Write(dir / "0a1b2c" / "nested" / "f", 1000);
  EXPECT_EQ(CacheCleaner::DataSize(dir.string()), std::optional<uint64_t>(5767168));

  EXPECT_TRUE(CacheCleaner::Clear(dir.string()));
  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(dir))
    left.push_back(entry.path().filename().string());
  // The directory iterator gives no fixed order, so the names are sorted before the comparison.
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"Orvanta.db", "Orvanta.db-shm", "Orvanta.db-wal"}));
  // The three database files remain: 4096 + 1000 + 100.
  EXPECT_EQ(CacheCleaner::DataSize(dir.string()), std::optional<uint64_t>(5196));
  // A directory that is not there: no size.
  EXPECT_EQ(CacheCleaner::DataSize((dir / "missing").string()), std::nullopt);
  std::filesystem::remove_all(dir.parent_path());
}

}  // namespace
}  // namespace Orvanta::Library
