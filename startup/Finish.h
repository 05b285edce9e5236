// The end of a run: the closing block, the restart message or the start of
// the product's main program, and the branch without a component list.
#pragma once

namespace ordovan {

class Run;

void FinishCheck(Run& run);
void FinishRun(Run& run);
// Starts the main program from the program folder (the FinishRun command
// line, normal window); a failure to start is ignored.
void StartMainProgram(Run& run);
void RunWithoutComponentList(Run& run);

}  // namespace ordovan
