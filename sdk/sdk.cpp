// The platform package stand-ins (ads, rating) are built into this library.
namespace hh::sdk {
const char* version() { return "1.0"; }
}  // namespace hh::sdk
