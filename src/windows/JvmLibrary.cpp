/*
 * Holds the runtime entry point, null until the search sets it.
 */
#include "windows/JvmLibrary.h"

namespace wendle {

CreateJavaVMFunction createJavaVMEntry = nullptr;

}  // namespace wendle
