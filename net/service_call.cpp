/*
 * Turns the failure of a service call into one debug line: the stored exception is thrown again,
 * and the first handler that matches picks the wording.
 */
#include "net/service_call.h"

namespace Orvanta::Define::detail {

void LogServiceFailure(const std::exception_ptr& error) {
  // With debug logging off, it returns before the rethrow and the exception stays unexamined.
  if (!Log::DebugEnabled()) return;
  try {
    std::rethrow_exception(error);
  } catch (const Common::WebRequestErrorException& e) {
    Log::Debug("service call failed: " + e.RawErrorMessage());
  } catch (const Rx::TimeoutError&) {
    Log::Debug("service call failed: no answer in time");
  } catch (const Json::DecodeError& e) {
    Log::Debug("service call failed: undecodable answer at " + e.Path());
  } catch (const Json::Error&) {
    Log::Debug("service call failed: the answer is not JSON");
  } catch (const std::exception& e) {
    Log::Debug(std::string("service call failed: ") + e.what());
  } catch (...) {
    Log::Debug("service call failed");
  }
}

}  // namespace Orvanta::Define::detail
