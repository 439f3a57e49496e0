#include "app/run.hpp"

namespace qv {

Result<int> run_interactive(const InteractiveOptions&) {
    return AppError::other("interactive mode not built");
}

}  // namespace qv
