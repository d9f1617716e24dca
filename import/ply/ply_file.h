#pragma once
// Public facade of the PLY library. Reading: ParseHeader, RequestPropertiesFromElement
// for each group wanted, then Read once. Writing: AddPropertiesToElement for each group,
// then Write (ASCII, or binary in either byte order).
#include <cstdint>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "import/ply/ply_types.h"

namespace Orvanta::Common {

class MemoryStream;
class PlyFileImpl;

class PlyFile {
 public:
  PlyFile();
  ~PlyFile();
  PlyFile(PlyFile&&) noexcept;
  PlyFile& operator=(PlyFile&&) noexcept;

  // Reads the header and leaves the stream at the first byte after "end_header".
  // False when a line had an unknown keyword.
  bool ParseHeader(MemoryStream& stream);
  std::vector<PlyElement>& GetElements();
  std::vector<std::string>& GetComments();
  std::vector<std::string>& GetInfo();
  bool IsBinaryFile() const;
  bool IsBigEndianFile() const;

  std::shared_ptr<PlyData> RequestPropertiesFromElement(
      const std::string& elementKey, const std::vector<std::string>& propertyKeys,
      int32_t listSizeHint = 0);
  void Read(MemoryStream& stream);
  // Whether Read fills each requested list's ListCounts (one count per row, needed to
  // write the file back; on by default). Readers that take only the values turn it off.
  void RecordListCounts(bool record);

  // `data`: the little-endian values of all rows of the group; `listCounts`: one item
  // count per row for list properties (listType not INVALID).
  void AddPropertiesToElement(const std::string& elementKey,
                              const std::vector<std::string>& propertyKeys, Type type,
                              int32_t count, std::vector<uint8_t> data, Type listType,
                              std::vector<int32_t> listCounts);
  // The same with one item count for every row (0: no counts).
  void AddPropertiesToElement(const std::string& elementKey,
                              const std::vector<std::string>& propertyKeys, Type type,
                              int32_t count, std::vector<uint8_t> data, Type listType,
                              int32_t listCount);

  // Binary output is little-endian.
  void Write(std::ostream& output, bool isBinary);
  void Write(std::ostream& output, PlyFormat format);
  std::vector<uint8_t> WriteToBytes(PlyFormat format);
  // Writes a temporary file beside `path` and renames it over `path`, so a reader
  // never sees half a file. Throws std::runtime_error on I/O failure.
  void WriteFile(const std::filesystem::path& path, PlyFormat format);
  // The header Write would give for `format`, without the data.
  std::string HeaderText(PlyFormat format);

 private:
  std::unique_ptr<PlyFileImpl> impl_;
};

}  // namespace Orvanta::Common
