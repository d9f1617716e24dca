/*
 * Turns stream events into text so that a test can compare a whole run with one expected string.
 * Log subscribes to a stream, renders its values through the Show overloads and its errors through
 * ShowError, and joins the entries with spaces. Given a scheduler, it stamps each entry with the
 * virtual time of delivery. PlayScript drives the other end: it moves the clock to each step's
 * time and then pushes that step into the subject.
 */
#pragma once
// Test helpers: a recorder that writes a stream's events as one line ("1 2 C",
// "250:1 15000:E:timeout" with virtual time), and a time script driver.
#include <chrono>
#include <cstdint>
#include <exception>
#include <memory>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "core/rx/rx.h"
#include "core/rx/virtual_scheduler.h"

namespace Orvanta::Rx::Testing {

using namespace std::chrono_literals;

inline std::string Show(int v) {
  return std::to_string(v);
}
inline std::string Show(int64_t v) {
  return std::to_string(v);
}
inline std::string Show(char v) {
  return std::string(1, v);
}
inline std::string Show(const std::string& v) {
  return v;
}
inline std::string Show(Unit) {
  return "u";
}
inline std::string Show(const FrameTick& t) {
  return "f" + std::to_string(t.frame);
}

// The fold over the comma operator runs left to right, and first suppresses the comma before the
// leading element, so a tuple of 1 and 'a' gives "(1,a)" and an empty one "()".
template <class... Ts>
std::string Show(const std::tuple<Ts...>& t) {
  std::string out = "(";
  std::apply(
      [&out](const auto&... v) {
        bool first = true;
        ((out += (first ? "" : ","), out += Show(v), first = false), ...);
      },
      t);
  return out + ")";
}

template <class T>
std::string Show(const std::vector<T>& v) {
  std::string out = "[";
  for (size_t i = 0; i < v.size(); ++i) out += (i ? "," : "") + Show(v[i]);
  return out + "]";
}

// Rethrowing is how the type behind the pointer is found, so e must not be null. TimeoutError is
// caught first to give it a fixed label whatever its message.
inline std::string ShowError(const std::exception_ptr& e) {
  try {
    std::rethrow_exception(e);
  } catch (const TimeoutError&) {
    return "E:timeout";
  } catch (const std::exception& ex) {
    return std::string("E:") + ex.what();
  } catch (...) {
    return "E:?";
  }
}

inline std::exception_ptr Boom(const char* what = "boom") {
  return std::make_exception_ptr(std::runtime_error(what));
}

// duration_cast truncates toward zero, so 16.67 ms shows as 16.
inline int64_t Millis(Duration d) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(d).count();
}

// Collects events; with a scheduler each is prefixed by its time in ms.
class Log {
 public:
  // The clock is borrowed and must outlive each later Add.
  explicit Log(const Scheduler* clock = nullptr) : clock_(clock) {}

  void Add(const std::string& event) {
    lines_.push_back(clock_ ? std::to_string(Millis(clock_->Now())) + ":" + event : event);
  }
  std::string Str() const {
    std::string out;
    for (size_t i = 0; i < lines_.size(); ++i) out += (i ? " " : "") + lines_[i];
    return out;
  }
  void Clear() { lines_.clear(); }

  // The handlers capture this, so the Log must stay at its address while events can still arrive.
  // The prefix is copied into each handler, which lets several streams share one Log. Dropping the
  // returned handle does not end the recording.
  template <class T>
  Subscription Record(const Observable<T>& source, const std::string& prefix = "") {
    return source.Subscribe([this, prefix](const T& v) { Add(prefix + Show(v)); },
                            [this, prefix](std::exception_ptr e) { Add(prefix + ShowError(e)); },
                            [this, prefix] { Add(prefix + "C"); });
  }

 private:
  const Scheduler* clock_;
  std::vector<std::string> lines_;
};

// Plays "t:v" steps into a subject on virtual time: v is an int, "C" completes, "E"
// fails with "boom". Example: "0:1 100:2 250:C".
inline void PlayScript(VirtualScheduler& clock, Subject<int>& subject, const std::string& script) {
  std::istringstream in(script);
  std::string step;
  while (in >> step) {
    const auto colon = step.find(':');
    const auto at = std::chrono::milliseconds(std::stoll(step.substr(0, colon)));
    const std::string what = step.substr(colon + 1);
    // Actions due up to and including this time run before the step is pushed. With a 250 ms
    // debounce, "0:1 250:2" therefore delivers 1 at 250 before 2 arrives.
    clock.AdvanceTo(at);
    if (what == "C") {
      subject.OnCompleted();
    } else if (what == "E") {
      subject.OnError(Boom());
    } else {
      subject.OnNext(std::stoi(what));
    }
  }
}

}  // namespace Orvanta::Rx::Testing
