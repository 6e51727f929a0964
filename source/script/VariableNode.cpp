/*
 * Evaluating the node reads the variable at its index from the processor at that moment.
 */
#include "script/VariableNode.h"

#include "script/Processor.h"

int32_t VariableNode::evaluate(Processor &processor)
{
    return processor.getVariable(m_index);
}
