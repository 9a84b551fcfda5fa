// The zolm-opt driver
#ifndef ZOLM_TOOLS_ZOLM_OPT_OPTMAIN_H
#define ZOLM_TOOLS_ZOLM_OPT_OPTMAIN_H

namespace zolm {

/// Runs the driver: 0 on success, 1 on any error.
int zolmOptMain(int argc, char **argv);

} // namespace zolm

#endif // ZOLM_TOOLS_ZOLM_OPT_OPTMAIN_H
