/*
 * Puts a thin layer over one PlyFileImpl, which holds the elements, comments, format flags and
 * property groups, and builds the shared byte buffers that carry group values. On reading, the
 * parsed header, the requests and the final Read all work on that same state. On writing, groups
 * are registered first, because the header lists only registered properties. Output to a stream,
 * to bytes and to a file all end in PlyFileImpl::Write.
 */
#include "import/ply/ply_file.h"

#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <system_error>

#include "import/ply/ply_file_impl.h"

namespace Orvanta::Common {

// Moves the vector into shared storage. data_ points into that vector's heap block, so it stays
// valid while owner_ keeps the vector alive.
Buffer::Buffer(std::vector<uint8_t> data) {
  auto owner = std::make_shared<std::vector<uint8_t>>(std::move(data));
  data_ = owner->data();
  size_ = owner->size();
  owner_ = std::move(owner);
  hasArray_ = true;
}

Buffer::Buffer(size_t size) {
  // Size 0 still allocates one byte, so an empty buffer has a real array while size_ stays 0.
  // make_shared zeroes the bytes.
  auto owner = std::make_shared<uint8_t[]>(size == 0 ? 1 : size);
  data_ = owner.get();
  size_ = size;
  owner_ = std::move(owner);
  hasArray_ = true;
}

Buffer Buffer::Uninitialized(size_t size) {
  // Skips the zeroing, so the bytes are indeterminate until written. ReadPasses uses this once
  // counting has given the exact size.
  auto owner = std::make_shared_for_overwrite<uint8_t[]>(size == 0 ? 1 : size);
  uint8_t* data = owner.get();
  return Buffer(std::move(owner), data, size);
}

PlyFile::PlyFile() : impl_(std::make_unique<PlyFileImpl>()) {}
// Defaulted here, where PlyFileImpl is complete, because unique_ptr needs the full type to delete
// it.
PlyFile::~PlyFile() = default;
// The source is left with a null impl_, so it may only be assigned to or destroyed afterwards.
PlyFile::PlyFile(PlyFile&&) noexcept = default;
PlyFile& PlyFile::operator=(PlyFile&&) noexcept = default;

bool PlyFile::ParseHeader(MemoryStream& stream) {
  return impl_->ParseHeader(stream);
}
std::vector<PlyElement>& PlyFile::GetElements() {
  return impl_->Elements();
}
std::vector<std::string>& PlyFile::GetComments() {
  return impl_->Comments();
}
std::vector<std::string>& PlyFile::GetInfo() {
  return impl_->ObjInfo();
}
bool PlyFile::IsBinaryFile() const {
  return impl_->IsBinary;
}
bool PlyFile::IsBigEndianFile() const {
  return impl_->IsBigEndian;
}

std::shared_ptr<PlyData> PlyFile::RequestPropertiesFromElement(
    const std::string& elementKey, const std::vector<std::string>& propertyKeys,
    int32_t listSizeHint) {
  return impl_->RequestPropertiesFromElement(elementKey, propertyKeys, listSizeHint);
}

void PlyFile::Read(MemoryStream& stream) {
  impl_->Read(stream);
}

void PlyFile::RecordListCounts(bool record) {
  impl_->RecordListCounts = record;
}

void PlyFile::AddPropertiesToElement(const std::string& elementKey,
                                     const std::vector<std::string>& propertyKeys, Type type,
                                     int32_t count, std::vector<uint8_t> data, Type listType,
                                     std::vector<int32_t> listCounts) {
  impl_->AddPropertiesToElement(elementKey, propertyKeys, type, count, std::move(data), listType,
                                std::move(listCounts));
}

void PlyFile::AddPropertiesToElement(const std::string& elementKey,
                                     const std::vector<std::string>& propertyKeys, Type type,
                                     int32_t count, std::vector<uint8_t> data, Type listType,
                                     int32_t listCount) {
  std::vector<int32_t> counts;
  // Count 3 with listCount 4 gives {4, 4, 4}. The test on count also keeps a negative value from
  // becoming a huge size_t.
  if (listCount != 0 && count > 0) counts.assign(static_cast<size_t>(count), listCount);
  impl_->AddPropertiesToElement(elementKey, propertyKeys, type, count, std::move(data), listType,
                                std::move(counts));
}

void PlyFile::Write(std::ostream& output, bool isBinary) {
  impl_->Write(output, isBinary ? PlyFormat::BinaryLittleEndian : PlyFormat::Ascii);
}

void PlyFile::Write(std::ostream& output, PlyFormat format) {
  impl_->Write(output, format);
}

std::string PlyFile::HeaderText(PlyFormat format) {
  // WriteHeader picks its format line from these flags, so IsBinaryFile and IsBigEndianFile answer
  // for this format afterwards.
  impl_->IsBinary = format != PlyFormat::Ascii;
  impl_->IsBigEndian = format == PlyFormat::BinaryBigEndian;
  std::string text;
  impl_->WriteHeader(text);
  return text;
}

std::vector<uint8_t> PlyFile::WriteToBytes(PlyFormat format) {
  std::ostringstream out(std::ios::binary);
  impl_->Write(out, format);
  const std::string text = std::move(out).str();
  return {text.begin(), text.end()};
}

void PlyFile::WriteFile(const std::filesystem::path& path, PlyFormat format) {
  std::random_device random;
  std::filesystem::path temp = path;
  // The temporary file stays in the target's directory because a rename across file systems can
  // fail.
  temp += "." + std::to_string(random()) + ".tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) throw std::runtime_error("cannot write " + temp.string());
    try {
      impl_->Write(out, format);
    } catch (...) {
      // Closed before removal, since some platforms refuse to delete an open file. The error_code
      // overload keeps a failed removal from replacing the exception being rethrown.
      out.close();
      std::error_code ignored;
      std::filesystem::remove(temp, ignored);
      throw;
    }
    out.close();
    // Buffered bytes may reach the disk only at close, so a full disk can first show up here.
    if (!out) {
      std::error_code ignored;
      std::filesystem::remove(temp, ignored);
      throw std::runtime_error("cannot write " + temp.string());
    }
  }
  std::error_code ec;
  std::filesystem::rename(temp, path, ec);
  if (ec) {
    std::error_code ignored;
    std::filesystem::remove(temp, ignored);
    throw std::runtime_error("cannot rename " + temp.string() + " to " + path.string());
  }
}

}  // namespace Orvanta::Common
