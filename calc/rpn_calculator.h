#pragma once
// The arithmetic evaluator of the liver calculator: a formula whose parameter names were
// already replaced by numbers is split into tokens, turned into reverse Polish order
// (shunting yard) and evaluated on a stack of 32-bit floats.
//
// All three bracket kinds group and must pair up; a formula that leaves operands over,
// lacks one, pairs brackets wrongly or holds an unreadable number raises
// RPNEvaluationError, so a malformed formula never yields a figure.
#include <map>
#include <optional>
#include <stack>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace Orvanta::Utilities {

class RPNEvaluationError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class RPNCalculator {
 public:
  static constexpr int LEFT_ASSOC = 0;
  static constexpr int RIGHT_ASSOC = 1;

  RPNCalculator();

  // The value of the formula; -1 when the tokenizer rejects it (empty, or a character
  // outside digits, ".", operators, brackets and white space). Throws
  // RPNEvaluationError for a malformed formula.
  float CalculateRPN(const std::string& inputStr);
  // As CalculateRPN, but a rejected formula is nullopt, so that a formula whose value
  // is -1 is not taken for a rejected one.
  std::optional<float> Evaluate(const std::string& inputStr);

  // The tokens; empty when the input is rejected.
  std::vector<std::string> AnalysisStr(const std::string& inputStr);
  // Throws RPNEvaluationError for brackets that do not pair up.
  std::vector<std::string> infixToRPN(const std::vector<std::string>& inputTokens);

  bool isOperator(const std::string& token) const;
  // Throws std::invalid_argument "Invalid token: <token>" for a non-operator.
  bool isAssociative(const std::string& token, int type) const;
  // Throws std::invalid_argument "Invalied tokens: <token1> <token2>".
  int cmpPrecedence(const std::string& token1, const std::string& token2) const;

  template <class T>
  static bool isNotEmpty(const std::stack<T>& stack) {
    return !stack.empty();
  }
  static bool IsNumber(char c) { return c >= '0' && c <= '9'; }
  static bool IsDot(char c) { return c == '.'; }
  // Every value from the top down as "{0,-8:F3}", then a line break, to the debug log.
  static void PrintState(std::stack<float> stack);

 private:
  std::map<std::string, std::pair<int, int>> operators;
};

}  // namespace Orvanta::Utilities
