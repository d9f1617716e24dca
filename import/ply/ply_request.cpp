// Requests of PlyFileImpl: the registry of property groups and the lookup table that
// both data passes walk.
#include <algorithm>
#include <string>

#include "import/import_error.h"
#include "import/ply/ply_file_impl.h"
#include "import/ply/ply_helper.h"

namespace Orvanta::Common {

// Ties one key to a group. Several keys may share a helper, as the properties of one request do,
// but a key belongs to one group only. The check runs before the insertion, so a duplicate throws
// with _userData unchanged.
void PlyFileImpl::RegisterKey(uint32_t key, const std::shared_ptr<ParsingHelper>& helper) {
  if (FindHelper(key) != nullptr) {
    throw DuplicateKeyError("An item with the same key has already been added. Key: " +
                            std::to_string(key));
  }
  _userData.emplace_back(key, helper);
}

// Linear scan in registration order; null means that nobody asked for the key. The returned
// pointer does not own the helper, which lives as long as _userData holds it.
PlyFileImpl::ParsingHelper* PlyFileImpl::FindHelper(uint32_t key) const {
  for (const auto& [k, helper] : _userData) {
    if (k == key) return helper.get();
  }
  return nullptr;
}

// Builds one ParsingHelper for the whole request and registers it under each property's key, so
// the properties share one PlyData. The caller receives that same PlyData.
std::shared_ptr<PlyData> PlyFileImpl::RequestPropertiesFromElement(
    const std::string& elementKey, const std::vector<std::string>& propertyKeys,
    int32_t listSizeHint) {
  if (_elements.empty()) throw PlyError("header had no elements defined. malformed file?");
  if (elementKey.empty()) throw PlyError("`elementKey` argument is empty");
  if (propertyKeys.empty()) throw PlyError("`propertyKeys` argument is empty");
  const int32_t elementIndex = PlyHelper::FindElement(elementKey, _elements);
  if (elementIndex < 0) {
    throw PlyError("the element key was not found in the header: " + elementKey);
  }
  const PlyElement& element = _elements[static_cast<size_t>(elementIndex)];

  auto helper = std::make_shared<ParsingHelper>();
  helper->Data = std::make_shared<PlyData>();
  helper->Data->Count = element.Size;
  helper->ListSizeHint = listSizeHint;

  std::string missing;
  for (const std::string& key : propertyKeys) {
    // Names are gathered first so that the message lists all the missing ones, and so that an
    // unknown name throws before RegisterKey has touched the registry.
    if (PlyHelper::FindProperty(key, element.Properties) < 0) missing += key + ", ";
  }
  if (!missing.empty()) {
    throw PlyError("the following property keys were not found in the header: " + missing);
  }
  bool sameType = true;
  Type first = Type::INVALID;
  for (size_t i = 0; i < propertyKeys.size(); ++i) {
    // The loop above has found each key, so the index cannot be negative here and the cast holds.
    const PlyProperty& property = element.Properties[static_cast<size_t>(
        PlyHelper::FindProperty(propertyKeys[i], element.Properties))];
    helper->Data->T = property.PropertyType;
    helper->Data->IsList = property.IsList;
    if (i == 0) first = property.PropertyType;
    if (property.PropertyType != first) sameType = false;
    // The hashed text must be built exactly as in MakePropertyLookupTable: element "vertex" with
    // property "x" hashes "vertexx" in both. A name given twice in propertyKeys ends in
    // DuplicateKeyError.
    RegisterKey(PlyHelper::HashFnv1a(element.Name + property.Name), helper);
  }
  if (!sameType) throw PlyError("all requested properties must share the same type.");
  return helper->Data;
}

// Resolves the hashes once, so that the row loops need no search: table[e][i] belongs to property
// i of element e, in header order.
std::vector<std::vector<PlyFileImpl::PropertyLookup>> PlyFileImpl::MakePropertyLookupTable() {
  std::vector<std::vector<PropertyLookup>> table;
  table.reserve(_elements.size());
  // Properties are found by element and property name, so elements that share a name
  // would feed one group with rows of different layouts: only the first of them does.
  std::vector<std::pair<const ParsingHelper*, size_t>> feeder;  // group, its element
  for (size_t e = 0; e < _elements.size(); ++e) {
    const PlyElement& element = _elements[e];
    std::vector<PropertyLookup> lookups;
    lookups.reserve(element.Properties.size());
    for (const PlyProperty& property : element.Properties) {
      PropertyLookup lookup;
      lookup.Helper = FindHelper(PlyHelper::HashFnv1a(element.Name + property.Name));
      if (lookup.Helper != nullptr) {
        const auto it = std::find_if(feeder.begin(), feeder.end(),
                                     [&](const auto& f) { return f.first == lookup.Helper; });
        if (it == feeder.end()) {
          feeder.emplace_back(lookup.Helper, e);
        } else if (it->second != e) {
          // With two elements named "face", the second finds the first one's group; clearing the
          // pointer makes the next step mark its property as skipped.
          lookup.Helper = nullptr;
        }
      }
      lookup.Skip = lookup.Helper == nullptr;
      // Strides are set for skipped properties too.
      lookup.PropStride = PlyHelper::Stride(property.PropertyType);
      if (property.IsList) lookup.ListStride = PlyHelper::Stride(property.ListType);
      lookups.push_back(lookup);
    }
    table.push_back(std::move(lookups));
  }
  return table;
}

}  // namespace Orvanta::Common
