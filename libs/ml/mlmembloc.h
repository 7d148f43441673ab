#pragma once
// A growable block of equally sized elements, allocated in whole blocks.

class MLMemBloc {
public:
    MLMemBloc(int elementSize, int blockSize);
    virtual ~MLMemBloc();
    MLMemBloc(const MLMemBloc&) = delete;
    MLMemBloc& operator=(const MLMemBloc&) = delete;

    // Makes the count n; grows the buffer to a multiple of the block size when
    // needed (never shrinks). New elements are not initialised.
    void resize(int n);
    // resize(count + 1); the address of the new (uninitialised) last element.
    void* append();

    int elementSize() const { return m_elementSize; }
    int blockSize() const { return m_blockSize; }
    int count() const { return m_count; }
    int capacity() const { return m_capacity; }
    void* data() const { return m_data; }
    void* at(int i) const { return m_data + long(i) * m_elementSize; }

protected:
    int m_elementSize;
    int m_blockSize;
    int m_count = 0;
    int m_capacity = 0;
    unsigned char* m_data = nullptr;
};
