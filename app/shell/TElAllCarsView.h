#pragma once
// What the application system object asks of the journal's all-cars window (the window itself
// lives with the journal): go to a car, and re-read what a change of the journal touched.

class TElAllCarsView {
public:
    // Bits of Refresh.
    enum : int { rfCars = 1, rfWorks = 2, rfDetails = 4 };

    virtual ~TElAllCarsView() = default;
    // Goes to the car with that key; "Запись не найдена" when the list does not hold it.
    virtual void LocateCar(int carId) = 0;
    // Re-reads the cars, the works and/or the parts (rf* bits).
    virtual void Refresh(int what) = 0;
};
