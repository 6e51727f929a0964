/*
 * Wraps a Processor member function that takes no arguments as a Statement. The template binds the
 * operation and a fixed description at compile time, and each alias below pairs one operation with
 * its text. execute runs the bound operation on the processor it is handed, while describe ignores
 * the processor and returns the text.
 */
#pragma once
#include "script/Processor.h"
#include "script/Statement.h"

// A statement without operands: it calls one Processor operation and describes itself with a
// fixed text.
template <void (Processor::*Operation)(), const char *Description>
class ProcessorCallStatement : public Statement {
public:
    // The call goes through the member-function pointer, so each alias runs its operation on
    // whichever Processor executes it.
    void execute(Processor &processor) override { (processor.*Operation)(); }
    std::string describe(Processor &) override { return Description; }
};

// A string literal cannot be a template argument, so each description is a named array that the
// template can point to.
inline constexpr char returnDescription[] = "RETURN";
inline constexpr char autoStepDescription[] = "AutoStepStatement";
inline constexpr char abortDescription[] = "AbortStatement";
inline constexpr char exitDescription[] = "ExitTermStatement";
inline constexpr char executeProgramDescription[] = "ExecuteProgramStatement";
// ClearStatement and AutoRunStatement both use this one empty description.
inline constexpr char noDescription[] = "";

using ReturnStatement = ProcessorCallStatement<&Processor::returnFromCall, returnDescription>;
using AutoStepStatement = ProcessorCallStatement<&Processor::autoStep, autoStepDescription>;
using AbortStatement = ProcessorCallStatement<&Processor::abort, abortDescription>;
using ExitStatement = ProcessorCallStatement<&Processor::exitScript, exitDescription>;
using ExecuteProgramStatement = ProcessorCallStatement<&Processor::executeProgram, executeProgramDescription>;
using ClearStatement = ProcessorCallStatement<&Processor::clearScreen, noDescription>;
using AutoRunStatement = ProcessorCallStatement<&Processor::autoRun, noDescription>;
