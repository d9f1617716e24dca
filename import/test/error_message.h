#pragma once
// The text of the import error a call raises, so a table of failing calls can be
// compared with their messages.
#include <string>

#include "import/import_error.h"

namespace Orvanta::Common::Testing {

template <class Call>
std::string ErrorMessage(Call&& call) {
  try {
    call();
  } catch (const ImportError& e) {
    return e.what();
  }
  return "no error";
}

}  // namespace Orvanta::Common::Testing
