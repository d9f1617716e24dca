/*
 * Evaluates an arithmetic expression given as text, in float precision. The text is split into
 * tokens, the tokens are reordered into postfix form using the operator table filled by the
 * constructor, and the result is worked out on a stack of numbers. Text with an unknown character
 * gives no value, while a malformed expression throws RPNEvaluationError. The table must be filled
 * before any conversion, since it decides both what counts as an operator and how tightly it
 * binds.
 */
#include "calc/rpn_calculator.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <string_view>

#include "core/log/log.h"

namespace Orvanta::Utilities {
namespace {

constexpr std::string_view kBrackets = "([{)]}";
// Keep in step with the table in the constructor: a character listed only here would become a
// token that is later rejected as not a number.
constexpr std::string_view kOperatorChars = "+-*/^%";

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

bool IsOpening(const std::string& token) {
  return token == "(" || token == "[" || token == "{";
}

bool IsClosing(const std::string& token) {
  return token == ")" || token == "]" || token == "}";
}

char OpeningOf(char closing) {
  // Call only with a closing bracket, since anything other than ) or ] is answered with a curly
  // one.
  return closing == ')' ? '(' : closing == ']' ? '[' : '{';
}

// A decimal number of digits with at most one dot ("5", ".5", "5."); nullopt for
// anything else (several dots, a lone dot, a value beyond float's range).
std::optional<float> ParseNumber(const std::string& token) {
  int dots = 0;
  int digits = 0;
  for (char c : token) {
    if (RPNCalculator::IsDot(c))
      ++dots;
    else if (RPNCalculator::IsNumber(c))
      ++digits;
    else
      return std::nullopt;
  }
  if (dots > 1 || digits == 0) return std::nullopt;
  float value = 0;
  const auto [end, error] =
      std::from_chars(token.data(), token.data() + token.size(), value, std::chars_format::fixed);
  // The end check makes sure the whole token was used, and the error check catches values out of
  // float's range.
  if (error != std::errc() || end != token.data() + token.size() || !std::isfinite(value))
    return std::nullopt;
  return value;
}

float Pop(std::stack<float>& stack) {
  // Calling top on an empty stack is undefined, so a missing operand, as in "3+", is turned into
  // an exception here.
  if (stack.empty()) throw RPNEvaluationError("a operand is missing");
  const float value = stack.top();
  stack.pop();
  return value;
}

}  // namespace

RPNCalculator::RPNCalculator() {
  // Each entry is precedence, then associativity. Only the order of the precedences matters, not
  // their distance.
  operators["+"] = {0, LEFT_ASSOC};
  operators["-"] = {0, LEFT_ASSOC};
  operators["*"] = {5, LEFT_ASSOC};
  operators["/"] = {5, LEFT_ASSOC};
  operators["%"] = {5, LEFT_ASSOC};
  operators["^"] = {10, RIGHT_ASSOC};
}

bool RPNCalculator::isOperator(const std::string& token) const {
  return operators.contains(token);
}

bool RPNCalculator::isAssociative(const std::string& token, int type) const {
  const auto it = operators.find(token);
  if (it == operators.end()) throw std::invalid_argument("Invalid token: " + token);
  return it->second.second == type;
}

int RPNCalculator::cmpPrecedence(const std::string& token1, const std::string& token2) const {
  const auto a = operators.find(token1);
  const auto b = operators.find(token2);
  if (a == operators.end() || b == operators.end())
    throw std::invalid_argument("Invalied tokens: " + token1 + " " + token2);
  // Negative when token1 binds less tightly than token2, zero when they are equal.
  return a->second.first - b->second.first;
}

std::vector<std::string> RPNCalculator::AnalysisStr(const std::string& inputStr) {
  std::vector<std::string> tokens;
  std::string pending;
  for (char c : inputStr) {
    // Spaces are dropped without ending a number, so "1 000" is read as 1000.
    if (IsSpace(c)) continue;
    if (kBrackets.find(c) != std::string_view::npos ||
        kOperatorChars.find(c) != std::string_view::npos) {
      if (!pending.empty()) tokens.push_back(std::move(pending)), pending.clear();
      tokens.emplace_back(1, c);
    } else if (IsNumber(c) || IsDot(c)) {
      pending += c;
    } else {
      // One unknown character discards the whole input; the caller sees the same empty list as for
      // blank text.
      return {};
    }
  }
  if (!pending.empty()) tokens.push_back(std::move(pending));
  for (const std::string& token : tokens) Log::Debug(token);
  return tokens;
}

std::vector<std::string> RPNCalculator::infixToRPN(const std::vector<std::string>& inputTokens) {
  std::vector<std::string> out;
  std::stack<std::string> stack;
  for (const std::string& token : inputTokens) {
    if (isOperator(token)) {
      // An operator already waiting goes out first if it binds tighter, or equally tight when the
      // new one is left associative. So 8-3-2 becomes 8 3 - 2 - and gives 3, while 2^3^2 becomes 2
      // 3 2 ^ ^ and gives 512. An opening bracket is no operator and stops the loop.
      while (isNotEmpty(stack) && isOperator(stack.top()) &&
             ((isAssociative(token, LEFT_ASSOC) && cmpPrecedence(token, stack.top()) <= 0) ||
              (isAssociative(token, RIGHT_ASSOC) && cmpPrecedence(token, stack.top()) < 0))) {
        out.push_back(stack.top());
        stack.pop();
      }
      stack.push(token);
    } else if (IsOpening(token)) {
      stack.push(token);
    } else if (IsClosing(token)) {
      // Everything since the matching bracket is complete and goes out; brackets themselves never
      // reach the output.
      while (isNotEmpty(stack) && !IsOpening(stack.top())) {
        out.push_back(stack.top());
        stack.pop();
      }
      if (stack.empty()) throw RPNEvaluationError("an unmatched " + token);
      if (stack.top()[0] != OpeningOf(token[0]))
        throw RPNEvaluationError(stack.top() + " closed by " + token);
      stack.pop();
    } else {
      out.push_back(token);
    }
  }
  while (isNotEmpty(stack)) {
    if (IsOpening(stack.top())) throw RPNEvaluationError("an unmatched " + stack.top());
    out.push_back(stack.top());
    stack.pop();
  }
  return out;
}

std::optional<float> RPNCalculator::Evaluate(const std::string& inputStr) {
  const std::vector<std::string> tokens = AnalysisStr(inputStr);
  if (tokens.empty()) return std::nullopt;
  std::stack<float> stack;
  for (const std::string& token : infixToRPN(tokens)) {
    if (isOperator(token)) {
      // Percent follows its single operand and divides it by 100, whatever stands before it:
      // 200+10% is 200.1, not 220.
      if (token == "%") {
        stack.push(Pop(stack) / 100.0f);
        continue;
      }
      // The right operand was pushed last and so comes off first; swapping these lines would turn
      // 10-4 into 4-10. A leading minus finds no left operand, so "-5" throws.
      const float b = Pop(stack);
      const float a = Pop(stack);
      if (token == "+")
        stack.push(a + b);
      else if (token == "-")
        stack.push(a - b);
      else if (token == "*")
        stack.push(a * b);
      else if (token == "/")
        stack.push(a / b);
      else
        stack.push(static_cast<float>(std::pow(static_cast<double>(a), static_cast<double>(b))));
    } else if (const std::optional<float> number = ParseNumber(token)) {
      stack.push(*number);
    } else {
      throw RPNEvaluationError("not a number: " + token);
    }
    PrintState(stack);
  }
  const float result = Pop(stack);
  // Catches operands with no operator between them: "2(3)" leaves the 2 behind.
  if (!stack.empty()) throw RPNEvaluationError("operands left over");
  return result;
}

float RPNCalculator::CalculateRPN(const std::string& inputStr) {
  // -1 is also a genuine result, for example of "1-2"; use Evaluate where the two must be told
  // apart. Exceptions still pass through.
  return Evaluate(inputStr).value_or(-1.0f);
}

// Takes the stack by value because printing empties it; the caller's stack stays as it was. The
// top is printed first.
void RPNCalculator::PrintState(std::stack<float> stack) {
  if (!Log::DebugEnabled()) return;
  std::string line;
  // The largest float needs 39 digits plus sign and decimals, which fits.
  char cell[64];
  while (!stack.empty()) {
    std::snprintf(cell, sizeof cell, "%-8.3f", static_cast<double>(stack.top()));
    line += cell;
    stack.pop();
  }
  Log::Debug(line);
}

}  // namespace Orvanta::Utilities
