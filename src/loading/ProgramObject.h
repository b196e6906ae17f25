#pragma once
// One of the program-wide objects that the loader creates and deletes: owned here, and reachable by
// everyone else through its field of DemoState::shared, which always points at the owned object.
#include <iostream>
#include <memory>

template <typename T> class ProgramObject {
public:
    explicit ProgramObject(T*& field) : field(field) {}
    ~ProgramObject() { release(); }
    ProgramObject(const ProgramObject&) = delete;
    ProgramObject& operator=(const ProgramObject&) = delete;

    // Takes the object (replacing and deleting the one held before) and points the field at it.
    T* set(std::unique_ptr<T> object) {
        owned = std::move(object);
        field = owned.get();
        return field;
    }
    // Deletes the object, if there is one, after writing "delete VRLShowcore::<name>".
    void remove(const char* name) {
        if (!owned)
            return;
        std::cout << "delete VRLShowcore::" << name << std::endl;
        release();
    }
    // Deletes the object without a word.
    void release() {
        if (!owned)
            return;
        // The field points at the object until it is destroyed; one that points elsewhere stays.
        const bool shown = field == owned.get();
        owned.reset();
        if (shown)
            field = nullptr;
    }
    T* get() const { return owned.get(); }

private:
    T*& field;
    std::unique_ptr<T> owned;
};
