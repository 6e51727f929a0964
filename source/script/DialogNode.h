#pragma once
#include "script/ExpressionNode.h"

#include <array>
#include <string>

// ANSWER, CONFIRM, INPUTDEC, INPUTHEX, INPUTOCT and INPUTFIELD: the operator's answer as a value.
// All but ANSWER wait until the main window has shown the dialog and stored the answer.
class DialogNode : public ExpressionNode {
public:
    enum class Kind { Answer, Confirm, Input, InputField };

    // Confirm: default, timeout. Input: minimum, maximum, default, timeout. InputField: timeout.
    // texts: Confirm and Input the prompt; InputField the field name, initial text and prompt.
    DialogNode(Kind kind, int radix, std::array<std::string, 3> texts, std::array<ExpressionPtr, 4> values)
        : m_kind(kind), m_radix(radix), m_texts(std::move(texts)), m_values(std::move(values))
    {
    }
    int32_t evaluate(Processor &processor) override;

private:
    Kind m_kind;
    int m_radix;
    std::array<std::string, 3> m_texts;
    std::array<ExpressionPtr, 4> m_values;
};
