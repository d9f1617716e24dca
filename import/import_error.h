#pragma once
// Typed errors of the import layer. Messages are the user-visible texts of the
// readers; the type tells callers what kind of fault it was.
#include <stdexcept>
#include <string>

namespace Orvanta::Common {

// Base of every error raised while reading or writing model files.
class ImportError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Faults reported by the PLY library (malformed header, bad requests, invalid types).
class PlyError : public ImportError {
 public:
  using ImportError::ImportError;
};

// A registry key was added twice.
class DuplicateKeyError : public PlyError {
 public:
  using PlyError::PlyError;
};

// A text value that does not parse as the number it must be.
class FormatError : public ImportError {
 public:
  using ImportError::ImportError;
};

// The input ran out of tokens or fields that the reader needed.
class IndexError : public ImportError {
 public:
  using ImportError::ImportError;
};

// The data ends before what its own counts announce, or a count could never fit
// in the bytes that are left.
class TruncatedDataError : public IndexError {
 public:
  using IndexError::IndexError;
};

// Values that are present but impossible (negative counts, indices out of range).
class CorruptDataError : public ImportError {
 public:
  using ImportError::ImportError;
};

// A required argument was absent; ParamName() names it.
class ArgumentNullError : public ImportError {
 public:
  explicit ArgumentNullError(std::string paramName)
      : ImportError("Value cannot be null. (Parameter '" + paramName + "')"),
        paramName_(std::move(paramName)) {}
  const std::string& ParamName() const { return paramName_; }

 private:
  std::string paramName_;
};

}  // namespace Orvanta::Common
