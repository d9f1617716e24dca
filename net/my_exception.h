#pragma once
// The application's own error with a message: input-validation messages of the
// calculators, or a failed request in short.
#include <stdexcept>
#include <string>

namespace Orvanta::Common {

class WebRequestErrorException;

class MyException : public std::runtime_error {
 public:
  // A message alone; Code is 0.
  explicit MyException(std::string message);
  // ErrorMsg = the client's error text, Code = the response status.
  explicit MyException(const WebRequestErrorException& failed);

  const std::string& ErrorMsg() const { return errorMsg_; }
  int Code() const { return code_; }

 private:
  std::string errorMsg_;
  int code_ = 0;
};

}  // namespace Orvanta::Common
