#pragma once
// State of one PLY file: the header side (elements, comments) and the data side
// (registry of requested or written property groups).
#include <array>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "import/ply/ply_types.h"

namespace Orvanta::Common {

class MemoryStream;

class PlyFileImpl {
 public:
  struct PlyDataCursor {
    int64_t ByteOffset = 0;      // next byte of the buffer to fill or to take
    int64_t TotalSizeBytes = 0;  // bytes counted for the group
  };

  struct ParsingHelper {
    std::shared_ptr<PlyData> Data;
    PlyDataCursor Cursor;
    int32_t ListSizeHint = 0;
    // Per read: all values of the group have T's size (byte swaps happen while copying);
    // the buffer came from a hint and may grow; it did grow.
    bool Uniform = true;
    bool Growable = false;
    bool Grown = false;
    bool Sunk = false;       // the group's RowSink takes its rows in this read
    bool ByRanges = false;   // ... in ranges of rows, else in order
    bool SizeLater = false;  // ... and is sized in the filling round
  };

  struct PropertyLookup {
    ParsingHelper* Helper = nullptr;
    bool Skip = true;
    int32_t PropStride = 0;
    int32_t ListStride = 0;
  };

  // Where a row of a text element starts, with each property's group offset there.
  struct AsciiMark {
    size_t Row = 0;
    const char* Text = nullptr;
    std::vector<int64_t> Offsets;
  };

  bool IsBinary = false;
  bool IsBigEndian = false;
  bool RecordListCounts = true;

  // Header side.
  bool ParseHeader(MemoryStream& stream);
  void WriteHeader(std::string& output) const;
  void WriteHeader(std::ostream& output) const;
  std::vector<PlyElement>& Elements() { return _elements; }
  std::vector<std::string>& Comments() { return _comments; }
  std::vector<std::string>& ObjInfo() { return _objInfo; }

  // Data side.
  std::shared_ptr<PlyData> RequestPropertiesFromElement(
      const std::string& elementKey, const std::vector<std::string>& propertyKeys,
      int32_t listSizeHint);
  void Read(MemoryStream& stream);
  void AddPropertiesToElement(const std::string& elementKey,
                              const std::vector<std::string>& propertyKeys, Type type,
                              int32_t count, std::vector<uint8_t> data, Type listType,
                              std::vector<int32_t> listCounts);
  void Write(std::ostream& output, PlyFormat format);

 private:
  // One lookup per property of every element: its group, or skipped.
  std::vector<std::vector<PropertyLookup>> MakePropertyLookupTable();
  // The data passes: counting (firstPass) or filling.
  void ParseDataBinary(MemoryStream& stream, bool firstPass);
  void ParseDataAscii(MemoryStream& stream, bool firstPass);
  void ReadPasses(MemoryStream& stream, bool guessUniform);
  void CheckDataFits(const MemoryStream& stream) const;
  void RegisterKey(uint32_t key, const std::shared_ptr<ParsingHelper>& helper);
  ParsingHelper* FindHelper(uint32_t key) const;
  void NotifyFilled(ParsingHelper& helper) const;
  void OfferRowSinks();
  uint64_t ElementBytes(size_t e, const std::vector<PropertyLookup>& lk) const;
  struct BinaryPass;
  void ReadFixedRows(BinaryPass& pass, size_t e, size_t rowSize);
  bool ReadUniformLists(BinaryPass& pass, size_t e);
  void CopyUniformLists(BinaryPass& pass, ParsingHelper& helper, size_t stride, size_t rows,
                        size_t rowBytes, int verify);
  void ReadByteCountLists(BinaryPass& pass, size_t e);
  void ReadListRows(BinaryPass& pass, size_t e);
  void ParseAsciiPieces(const PlyElement& element, const std::vector<PropertyLookup>& lk,
                        const std::vector<AsciiMark>& marks, const char* end);

  std::vector<PlyElement> _elements;
  std::vector<std::string> _comments;
  std::vector<std::string> _objInfo;
  // Registry in insertion order: key = HashFnv1a(element name + property name).
  std::vector<std::pair<uint32_t, std::shared_ptr<ParsingHelper>>> _userData;
  // During one Read: elements whose list rows the counting pass found to share one
  // item count (the count, or -1), so the filling pass need not scan them again.
  std::vector<int> _uniformListCount;
  // This read takes a lone one-byte-count list as uniform from its first row and checks
  // each row while copying it; _guessed: and it did so for some element.
  bool _guessUniform = false;
  bool _guessed = false;
  // During one Read: list counts the counting pass found uniform, written while filling.
  struct PendingCounts {
    PlyProperty* property;
    size_t rows;
    int32_t count;
  };
  std::vector<PendingCounts> _pendingCounts;
  // During one Read: marks of the large text elements, from the counting pass.
  std::vector<std::vector<AsciiMark>> _asciiMarks;
};

}  // namespace Orvanta::Common
