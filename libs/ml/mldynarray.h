#pragma once
// A typed dynamic array over MLMemBloc. Elements are raw bytes until written,
// so T must be a plain value type.

#include <ml/mlmembloc.h>

#include <type_traits>

template <typename T>
class MLDynArray : public MLMemBloc {
    static_assert(std::is_trivially_copyable<T>::value, "MLDynArray holds plain values only");

public:
    explicit MLDynArray(int blockSize) : MLMemBloc(int(sizeof(T)), blockSize) {}
    ~MLDynArray() override { m_count = 0; }

    T* append() { return static_cast<T*>(MLMemBloc::append()); }
    T& operator[](int i) { return static_cast<T*>(data())[i]; }
    const T& operator[](int i) const { return static_cast<const T*>(data())[i]; }
};
