BEGIN;
CREATE TABLE IF NOT EXISTS identities (
  first_name TEXT NOT NULL,
  last_name TEXT NOT NULL,
  sex TEXT NOT NULL,
  street TEXT NOT NULL,
  city TEXT NOT NULL,
  state TEXT NOT NULL,
  zip TEXT NOT NULL,
  phone TEXT NOT NULL,
  birth_date DATE NOT NULL,
  card_number TEXT NOT NULL
);
INSERT INTO identities (first_name, last_name, sex, street, city, state, zip, phone, birth_date, card_number) VALUES
('Craig', 'Holmes', 'male', '2128 Meyers St.', 'Buckingham', 'WV', '26201', '(304) 254-8572', '1964-05-04', '0044 7410 9077 5847'),
('Fran', 'Sanders', 'female', '219 Lincoln Rd.', 'Bowling Green', 'KY', '42104', '(502) 193-4010', '1962-08-28', '0044 8738 7787 1345'),
('Herman', 'Durham', 'male', '1236 Ridgeway Ln.', 'Missoula', 'MT', '59807', '(406) 809-1517', '1979-03-20', '0044 7049 2520 2016'),
('Pat', 'Fields', 'male', '1595 Maple St.', 'Oklahoma City', 'OK', '73115', '(405) 651-3317', '1963-08-03', '0044 2456 7390 5124'),
('Donald', 'McDaniels', 'male', '2234 Second Ave.', 'Ackron', 'OH', '44240', '(216) 932-4800', '1964-05-25', '0044 7410 9077 5847'),
('Dale', 'Reynolds', 'male', '2589 Maple St.', 'Kewaskum', 'WI', '53040', '(414) 119-6976', '1979-10-24', '0044 3989 0346 2953'),
('Guinevere', 'Hess', 'female', '175 Sunset Blvd.', 'Miami', 'FL', '33174', '(305) 245-7846', '1972-09-15', '0044 1558 9878 1032'),
('Craig', 'Gates', 'male', '3050 Ocean Dr.', 'Chicago', 'IL', '60614', '(773) 983-2925', '1963-06-25', '0044 4749 2499 7183'),
('Allyson', 'Rice', 'female', '501 Peach Ln.', 'Clinton', 'IA', '52736', '(319) 747-5792', '1973-07-18', '0044 8738 7787 1345'),
('Alex', 'Lang', 'female', '2646 Park Terr.', 'Kewaskum', 'WI', '53040', '(414) 443-5804', '1977-08-19', '0044 5189 2979 0765'),
('Stan', 'Gates', 'male', '197 Lincoln St.', 'Portland', 'ME', '04101', '(207) 731-8495', '1971-04-18', '0044 7488 2417 3401'),
('Blaire', 'Reynolds', 'female', '1839 Spruce St.', 'San Diego', 'CA', '92121', '(619) 383-3608', '1969-02-17', '0044 0582 0223 6863'),
('Eric', 'Clemons', 'male', '853 105th St.', 'Redmond', 'WA', '98052', '(206) 925-1935', '1980-04-04', '0044 8738 7787 1345'),
('Harold', 'Clemons', 'male', '2218 Earl Ave.', 'Boston', 'MA', '01581', '(617) 134-2900', '1976-04-15', '0044 1883 6832 2687'),
('Joe', 'Owen', 'male', '311 Seventh Ave.', 'Beaverton', 'OR', '97005', '(503) 530-6580', '1972-05-22', '0044 9409 8492 9215'),
('Dave', 'Duncan', 'male', '1601 Tenth St.', 'Imperial', 'PA', '15126', '(412) 193-9043', '1974-11-24', '0044 5993 2468 2522'),
('Melvin', 'Elliott', 'male', '3073 Elm St.', 'Heber', 'UT', '84032', '(801) 751-4944', '1974-10-06', '0044 4944 5449 2913'),
('Shannon', 'Hirsch', 'female', '750 Oak St.', 'Bloomington', 'IN', '47408', '(812) 259-5475', '1968-09-25', '0044 2356 9578 9397'),
('Jacob', 'Smith', 'male', '1689 Second Ave.', 'Imperial', 'PA', '15126', '(412) 369-1673', '1961-06-02', '0044 3250 8839 3465'),
('Vicky', 'Thomas', 'female', '2880 Seventh St.', 'Ackron', 'OH', '44240', '(216) 673-4088', '1972-04-27', '0044 5049 4995 2929');
COMMIT;
