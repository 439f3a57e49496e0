// Placeholder so the view-model library has a source until the first view model lands.
namespace lw {}
