#pragma once
// Static helpers of the PLY library: type table, names, hashing and text helpers.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "import/ply/ply_types.h"

namespace Orvanta::Common {

class MemoryStream;

class PlyHelper {
 public:
  static Type PropertyTypeFromString(std::string_view name);

  // Built once, shared read-only afterwards. Replacing it may rename types but not
  // change their sizes (std::invalid_argument otherwise); not to be replaced while a
  // file is being read or written.
  static const std::map<Type, PropertyInfo>& PropertyTable();
  static void SetPropertyTable(std::map<Type, PropertyInfo> table);
  static int32_t Stride(Type type);
  static const std::string& Str(Type type);

  // 32-bit FNV-1a over the UTF-16 code units of the text.
  static uint32_t HashFnv1a(std::string_view text);

  // One line, ended by "\n", "\r\n" or "\r"; std::nullopt at the end of the input.
  static std::optional<std::string> ReadLine(MemoryStream& reader);
  static std::string ReadWord(MemoryStream& reader);
  // Splits at space, line feed and carriage return; drops empty pieces.
  static std::vector<std::string> SplitString(std::string_view text);

  static int32_t FindElement(std::string_view name, const std::vector<PlyElement>& elements);
  static int32_t FindProperty(std::string_view name, const std::vector<PlyProperty>& properties);

  // Natural width of a value (0 for INVALID); what the table's strides must equal.
  static constexpr int32_t NaturalStride(Type type) {
    switch (type) {
      case Type::INT8:
      case Type::UINT8:
        return 1;
      case Type::INT16:
      case Type::UINT16:
        return 2;
      case Type::INT32:
      case Type::UINT32:
      case Type::FLOAT32:
        return 4;
      case Type::FLOAT64:
        return 8;
      default:
        return 0;
    }
  }
};

}  // namespace Orvanta::Common
