// The formula evaluator: precedence, associativity, percent, brackets of all three
// kinds in matching pairs, rejected input (-1) and malformed formulas (errors).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

#include "calc/rpn_calculator.h"

namespace Orvanta::Utilities {
namespace {

// Runs formulas through RPNCalculator as a whole and then checks its stages: tokens, reverse
// Polish order and operator table. Three outcomes are kept apart: a value, a rejected input (-1 or
// nullopt) and a malformed formula, which throws.
struct ValueCase {
  const char* formula;
  float value;
};

TEST(RPNCalculatorTest, EvaluatesFormulas) {
  // Power groups from the right, so 2^3^2 is 2^9 = 512, while 8/4/2 is (8/4)/2 = 1. Percent
  // divides just its own operand by 100: 10-50% is 10-0.5 = 9.5, not 5.
  const ValueCase cases[] = {
      {"2+3*4", 14},
      {"(2+3)*4", 20},
      {"[2+3]*4", 20},
      {"{2+3}*4", 20},
      {"{[(1+1)*2]+1}*2", 10},
      {"1-2*3-4", -9},
      {"8/4/2", 1},
      {"2^3^2", 512},
      {"(2^3)^2", 64},
      {"50%", 0.5f},
      {"10-50%", 9.5f},
      {"2*50%", 1},
      {"50%*2", 1},
      {" 1 \n+\r\n 2\t", 3},
      {".5+1", 1.5f},
      {"5.+1", 6},
      {"0-1", -1},
      {"2^0.5", 1.41421354f},
      {"1/3", 1.0f / 3.0f},
  };
  for (const ValueCase& c : cases) {
    RPNCalculator calculator;
    EXPECT_FLOAT_EQ(calculator.CalculateRPN(c.formula), c.value) << c.formula;
  }
}

TEST(RPNCalculatorTest, WorksInSinglePrecision) {
  // 16777216 + 1 is not a float: the sum stays 16777216.
  RPNCalculator calculator;
  // From 2^24 on, neighbouring floats are 2 apart, and the tie rounds back to the even neighbour.
  // The comparison is exact because EXPECT_FLOAT_EQ tolerates a few units in the last place.
  EXPECT_EQ(calculator.CalculateRPN("16777216+1"), 16777216.0f);
  // The power is taken in double and then rounded once.
  EXPECT_EQ(calculator.CalculateRPN("3^0.5"), static_cast<float>(std::sqrt(3.0)));
}

TEST(RPNCalculatorTest, RejectedInputIsMinusOneAndNoValue) {
  // "1e3" is refused because of the letter: exponents are not part of the number syntax.
  for (const char* formula : {"", "   ", "2x+1", "身高*2", "1,5", "1e3"}) {
    RPNCalculator calculator;
    EXPECT_EQ(calculator.CalculateRPN(formula), -1.0f) << formula;
    EXPECT_EQ(calculator.Evaluate(formula), std::nullopt) << formula;
  }
  // A formula whose value is -1 is a value, not a rejection.
  RPNCalculator calculator;
  EXPECT_EQ(calculator.Evaluate("1-2"), std::optional<float>(-1.0f));
}

TEST(RPNCalculatorTest, MalformedFormulasRaise) {
  // There is no unary minus, so "-5" is an operator lacking an operand; a negative value is
  // written "0-5". "2(3)" leaves two operands over, since no multiplication is implied.
  for (const char* formula :
       {"-5", "5-", "5*", ")", "()", "2(3)", "((2+3)", "(2+3", "2+3)", "(2+3]", "[2+3)", "{2+3]",
        "[2+3", "1.2.3", "1.2.3+1", ".", "50%1.2.3", "%", "2^"}) {
    RPNCalculator calculator;
    EXPECT_THROW(calculator.CalculateRPN(formula), RPNEvaluationError) << formula;
  }
}

TEST(RPNCalculatorTest, DivisionByZeroFollowsIeee) {
  RPNCalculator calculator;
  // Division by zero does not throw, so a caller has to test the result for infinity and NaN.
  EXPECT_EQ(calculator.CalculateRPN("1/0"), std::numeric_limits<float>::infinity());
  EXPECT_TRUE(std::isnan(calculator.CalculateRPN("0/0")));
}

TEST(RPNCalculatorTest, TokensAndReversePolishOrder) {
  RPNCalculator calculator;
  using V = std::vector<std::string>;
  EXPECT_EQ(calculator.AnalysisStr("12.5*(3+.4)%"),
            (V{"12.5", "*", "(", "3", "+", ".4", ")", "%"}));
  EXPECT_EQ(calculator.AnalysisStr("-5"), (V{"-", "5"}));
  // A right-associative operator does not pop its equal from the stack, so both powers come out at
  // the end.
  EXPECT_EQ(calculator.infixToRPN({"2", "^", "3", "^", "2"}), (V{"2", "3", "2", "^", "^"}));
  // Here the second "/" pops the first one before it is pushed itself.
  EXPECT_EQ(calculator.infixToRPN({"8", "/", "4", "/", "2"}), (V{"8", "4", "/", "2", "/"}));
  EXPECT_EQ(calculator.infixToRPN({"[", "2", "+", "3", "]", "*", "4"}),
            (V{"2", "3", "+", "4", "*"}));
}

TEST(RPNCalculatorTest, OperatorTableQueries) {
  RPNCalculator calculator;
  EXPECT_TRUE(calculator.isOperator("%"));
  EXPECT_FALSE(calculator.isOperator("("));
  EXPECT_TRUE(calculator.isAssociative("^", RPNCalculator::RIGHT_ASSOC));
  EXPECT_TRUE(calculator.isAssociative("-", RPNCalculator::LEFT_ASSOC));
  // The result is the difference of the two precedences, not merely its sign.
  EXPECT_EQ(calculator.cmpPrecedence("^", "*"), 5);
  EXPECT_EQ(calculator.cmpPrecedence("+", "/"), -5);
  try {
    calculator.isAssociative("x", RPNCalculator::LEFT_ASSOC);
    // Reached only if nothing was thrown. The try block is used because EXPECT_THROW cannot check
    // the message.
    ADD_FAILURE();
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "Invalid token: x");
  }
  try {
    calculator.cmpPrecedence("+", "(");
    ADD_FAILURE();
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "Invalied tokens: + (");
  }
}

}  // namespace
}  // namespace Orvanta::Utilities
