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
('Martha', 'Clark', 'female', '359 Oak St.', 'Camarillo', 'CA', '93010', '(805) 743-1735', '1963-09-26', '0044 3250 8839 3465'),
('Bill', 'Hendrix', 'male', '2466 Meyers St.', 'Moscow', 'ID', '83843', '(208) 686-8307', '1966-04-17', '0044 5032 2879 0498'),
('Bob', 'Gates', 'male', '2164 West 5th St.', 'Santa Clara', 'CA', '95056', '(408) 442-6434', '1960-10-10', '0044 0263 3199 1505'),
('Tammy', 'Hancock', 'female', '1457 East 1st St.', 'Seattle', 'WA', '98109', '(206) 618-9332', '1972-11-02', '0044 3974 4397 3682'),
('Blaire', 'Poole', 'female', '2760 South 52nd St.', 'Bellingham', 'WA', '98225', '(206) 233-5547', '1972-09-20', '0044 0582 0223 6863'),
('Keith', 'Bauer', 'male', '1282 Seventh Ave.', 'Las Vegas', 'NV', '89108', '(702) 974-4552', '1982-04-27', '0044 3825 9898 6457'),
('Rosemary', 'Warren', 'female', '1213 East 1st St.', 'New Gloucester', 'ME', '04260', '(207) 216-4506', '1962-03-23', '0044 9125 0855 6428'),
('Walter', 'Hamilton', 'male', '1042 Maple St.', 'Lakewood', 'CO', '80227', '(303) 801-7559', '1969-11-23', '0044 0172 7795 3986'),
('Franny', 'Philips', 'female', '1129 Sunset Blvd.', 'Ackron', 'OH', '44240', '(216) 866-1517', '1975-11-27', '0044 6545 3952 2249'),
('Patrick', 'Healy', 'male', '2460 Main St.', 'Detroit', 'MI', '48312', '(313) 952-5266', '1967-08-25', '0044 3989 0346 2953'),
('Ben', 'Thomas', 'male', '1215 Sunset Blvd.', 'Mililani', 'HI', '96789', '(808) 910-9306', '1983-07-24', '0044 5072 0958 5771'),
('Dale', 'Gray', 'male', '615 Main St.', 'New York', 'NY', '10001', '(212) 229-3030', '1969-01-02', '0044 7560 1034 1732'),
('Jan', 'Franklin', 'female', '2549 North 6th St.', 'Missoula', 'MT', '59807', '(406) 357-4320', '1967-03-19', '0044 9443 1280 8624'),
('Jacob', 'Parker', 'male', '1255 Tenth St.', 'Bowling Green', 'KY', '42104', '(502) 277-3146', '1967-03-02', '0044 6545 3952 2249'),
('Gary', 'Clark', 'male', '2755 Tenth Ave.', 'Las Vegas', 'NV', '89108', '(702) 946-5325', '1983-12-02', '0044 4944 5449 2913'),
('Jessie', 'Coleman', 'female', '2657 Tenth St.', 'Nashville', 'TN', '37214', '(615) 334-5089', '1964-08-14', '0044 5023 1737 8905'),
('Hellen', 'McDaniels', 'female', '470 Lincoln Rd.', 'Imperial', 'PA', '15126', '(412) 196-2719', '1978-01-19', '0044 6451 1622 0977'),
('Barb', 'Elliott', 'female', '2854 Sunset Blvd.', 'Stowe', 'VT', '05672', '(802) 126-1282', '1960-10-08', '0044 5023 1737 8905'),
('Henry', 'Burton', 'male', '187 Lincoln Rd.', 'Chicago', 'IL', '60614', '(773) 304-6864', '1975-09-05', '0044 0753 4348 6789'),
('Lisa', 'Richardson', 'female', '594 Ninth Ave.', 'Marysville', 'CA', '95901', '(916) 519-1047', '1972-01-17', '0044 8678 8208 4451');
COMMIT;
